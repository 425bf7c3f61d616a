#include "widgets/cifras.h"

#include "escala.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace cifras {
namespace {
double celda(const QFontMetricsF& m) {
    double c = 0;
    for (char d = '0'; d <= '9'; ++d)
        c = std::max(c, m.horizontalAdvance(QChar(d)));
    return c;
}
}  // namespace

double ancho(const QFont& f, const QString& texto) {
    QFontMetricsF m(f);
    const double c = celda(m);
    double w = 0;
    for (QChar ch : texto)
        w += ch.isDigit() ? c : m.horizontalAdvance(ch);
    return w;
}

void dibujar(QPainter& p, const QRectF& r, Qt::Alignment alineacion, const QString& texto, const QFont& f) {
    QFontMetricsF m(f);
    const double c = celda(m);
    QString t = texto;
    if (ancho(f, t) > r.width() + 0.5) {
        // Cut with an ellipsis, keeping the start of the text.
        const QString puntos = QStringLiteral("…");
        while (!t.isEmpty() && ancho(f, t + puntos) > r.width())
            t.chop(1);
        t += puntos;
    }
    const double w = ancho(f, t);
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
    for (QChar ch : t) {
        if (ch.isDigit()) {
            const double a = m.horizontalAdvance(ch);
            p.drawText(QPointF(x + (c - a) / 2, y), QString(ch));
            x += c;
        } else {
            p.drawText(QPointF(x, y), QString(ch));
            x += m.horizontalAdvance(ch);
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

void TextoCifras::ponerTamano(double tamano, QFont::Weight peso) {
    _tamano = tamano;
    _peso = peso;
    updateGeometry();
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
