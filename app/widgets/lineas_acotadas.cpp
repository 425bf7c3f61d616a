/*
 * Holds a word-wrapped label to _lineas lines, both in the height it asks for and in what it
 * paints. The size methods cap QLabel's own answers with tope, while paintEvent breaks the text
 * again by itself, since QLabel's painting would not elide the last line.
 */
#include "widgets/lineas_acotadas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

LineasAcotadas::LineasAcotadas(int lineas, QWidget* padre) : QLabel(padre), _lineas(lineas) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setProperty("recorta", true);
}

LineasAcotadas* LineasAcotadas::ayuda(QWidget* padre, const char* estilo, int lineas) {
    auto* l = new LineasAcotadas(lineas, padre);
    l->setProperty("estilo", estilo);
    l->hide();
    return l;
}

int LineasAcotadas::heightForWidth(int ancho) const { return std::min(QLabel::heightForWidth(ancho), tope()); }
QSize LineasAcotadas::sizeHint() const { return acotado(QLabel::sizeHint()); }
QSize LineasAcotadas::minimumSizeHint() const { return acotado(QLabel::minimumSizeHint()); }

void LineasAcotadas::paintEvent(QPaintEvent*) {
    const QRect r = contentsRect();
    const QFontMetricsF m(font());
    QTextLayout capa(text(), font());
    QTextOption opcion;
    // A word wider than the label is broken inside rather than left to run past the edge.
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(opcion);
    QStringList partes;
    capa.beginLayout();
    for (QTextLine l = capa.createLine(); l.isValid(); l = capa.createLine()) {
        l.setLineWidth(r.width());
        const qsizetype fin = l.textStart() + l.textLength();
        // On the last permitted line with text still left over, the whole remainder is elided to
        // the width, which puts the ellipsis at the line's end. With _lineas = 2 this happens when
        // partes already holds one line.
        if (partes.size() == _lineas - 1 && fin < text().size()) {
            partes << m.elidedText(text().mid(l.textStart()).simplified(), Qt::ElideRight, r.width());
            break;
        }
        partes << text().mid(l.textStart(), l.textLength()).trimmed();
    }
    capa.endLayout();
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    double y = r.top();
    for (const QString& parte : partes) {
        p.drawText(QRectF(r.left(), y, r.width(), m.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, parte);
        y += m.lineSpacing();
    }
}

int LineasAcotadas::tope() const {
    const QMargins b = contentsMargins();
    // Three lines of spacing 15.2 give ceil(45.6) = 46, plus 2 and the vertical margins.
    return qCeil(QFontMetricsF(font()).lineSpacing() * _lineas) + 2 + b.top() + b.bottom();
}

QSize LineasAcotadas::acotado(QSize s) const { return {s.width(), std::min(s.height(), tope())}; }
