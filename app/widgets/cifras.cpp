#include "widgets/cifras.h"

#include "escala.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QtMath>
#include <algorithm>

namespace cifras {
namespace {
double celda(const QFontMetricsF& m) {
    double c = 0;
    for (char d = '0'; d <= '9'; ++d)
        c = std::max(c, m.horizontalAdvance(QChar(d)));
    return c;
}

// The text in characters as a person sees them: a digit gets its cell, and an emoji (two UTF-16 units, or
// several joined) or a letter with its accent is measured and drawn whole, never as halves that would show
// as replacement marks.
QStringList trozosCifras(const QString& texto) {
    QStringList r;
    // Amounts are plain Latin text, one character per UTF-16 unit (no emoji, no combining accent, no CR LF):
    // no need to ask for the boundaries.
    if (std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x300; })) {
        for (QChar c : texto)
            r << QString(c);
        return r;
    }
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    qsizetype desde = 0;
    for (qsizetype hasta = f.toNextBoundary(); hasta > 0; hasta = f.toNextBoundary()) {
        r << texto.mid(desde, hasta - desde);
        desde = hasta;
    }
    return r;
}

bool esCifraSola(const QString& parte) { return parte.size() == 1 && parte[0].isDigit(); }

double anchoTrozos(const QFontMetricsF& m, double c, const QStringList& ps) {
    double w = 0;
    for (const QString& x : ps)
        w += esCifraSola(x) ? c : m.horizontalAdvance(x);
    return w;
}
}  // namespace

double ancho(const QFont& f, const QString& texto) {
    QFontMetricsF m(f);
    return anchoTrozos(m, celda(m), trozosCifras(texto));
}

void dibujar(QPainter& p, const QRectF& r, Qt::Alignment alineacion, const QString& texto, const QFont& f) {
    QFontMetricsF m(f);
    const double c = celda(m);
    QStringList t = trozosCifras(texto);
    if (anchoTrozos(m, c, t) > r.width() + 0.5) {
        // Cut with an ellipsis, keeping the start of the text, a whole character at a time.
        const QString puntos = QStringLiteral("…");
        const double anchoPuntos = m.horizontalAdvance(puntos);
        while (!t.isEmpty() && anchoTrozos(m, c, t) + anchoPuntos > r.width())
            t.removeLast();
        t << puntos;
    }
    const double w = anchoTrozos(m, c, t);
    double x = r.left();
    if (alineacion & Qt::AlignRight)
        x = r.right() - w;
    else if (alineacion & Qt::AlignHCenter)
        x = r.left() + (r.width() - w) / 2;
    double y;
    if (alineacion & Qt::AlignTop)
        y = r.top() + m.ascent();
    else if (alineacion & Qt::AlignBottom)
        y = r.bottom() - m.descent();
    else
        y = r.top() + (r.height() - (m.ascent() + m.descent())) / 2 + m.ascent();
    p.save();
    p.setFont(f);
    for (const QString& parte : t) {
        if (esCifraSola(parte)) {
            const double a = m.horizontalAdvance(parte);
            p.drawText(QPointF(x + (c - a) / 2, y), parte);
            x += c;
        } else {
            p.drawText(QPointF(x, y), parte);
            x += m.horizontalAdvance(parte);
        }
    }
    p.restore();
}
}  // namespace cifras

TextoCifras::TextoCifras(QString texto, double tamano, QFont::Weight peso, QColor color, QWidget* padre)
    : QWidget(padre), _texto(std::move(texto)), _tamano(tamano), _peso(peso), _color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    alAjustar(this, [] {});
}

QFont TextoCifras::fuenteActual() const { return fuente(_tamano, _peso); }

void TextoCifras::ponerTexto(const QString& texto) {
    if (texto == _texto)
        return;
    _texto = texto;
    updateGeometry();
    update();
}

void TextoCifras::ponerColor(QColor color) {
    _color = color;
    update();
}

void TextoCifras::ponerAlineacion(Qt::Alignment a) {
    _alineacion = a;
    update();
}

QSize TextoCifras::sizeHint() const {
    const QFont f = fuenteActual();
    QFontMetricsF m(f);
    return QSize(qCeil(cifras::ancho(f, _texto)) + 1, qCeil(m.height()));
}

QSize TextoCifras::minimumSizeHint() const {
    QFontMetricsF m(fuenteActual());
    return QSize(qCeil(m.horizontalAdvance(QStringLiteral("…"))) + 1, qCeil(m.height()));
}

void TextoCifras::ponerEncoger(bool encoger) {
    _encoger = encoger;
    update();
}

void TextoCifras::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(_color);
    QFont f = fuenteActual();
    if (_encoger)
        while (f.pixelSize() > 6 && cifras::ancho(f, _texto) > width())
            f.setPixelSize(f.pixelSize() - 1);
    cifras::dibujar(p, rect(), _alineacion, _texto, f);
}
