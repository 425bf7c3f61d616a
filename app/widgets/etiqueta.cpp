/*
 * Draws a rounded pill with an icon and one line of text. The static makers choose colours and
 * icon, and all but alerta fix the text too. sizeHint and paintEvent must add up the same lengths,
 * or the text would be cut at the pill's own preferred size.
 */
#include "widgets/etiqueta.h"

#include "escala.h"
#include "widgets/iconos.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

Etiqueta::Etiqueta(const QString& texto, QColor color, QColor fondo, Icono icono, QWidget* padre)
    : QWidget(padre), _texto(texto), _color(color), _fondo(fondo), _icono(icono) {
    // The hint is the greatest width: a layout may squeeze the pill down to minimumSizeHint but
    // not stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(texto);
    // Nothing to re-apply here, as the lengths go through px again at each measure and paint.
    alAjustar(this, [] {});
}

Etiqueta* Etiqueta::neutra(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Ya lo tienes"), QColor(0xFF5A626Cu), QColor(0xFFEEF0F3u), iconos::check,
                        padre);
}
Etiqueta* Etiqueta::alerta(const QString& texto, QWidget* padre) {
    return new Etiqueta(texto, QColor(0xFF8A5100u), QColor(0xFFFFF1D6u), iconos::alerta, padre);
}
Etiqueta* Etiqueta::error(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Error"), QColor(0xFFB3261Eu), QColor(0xFFFCE8E6u), iconos::error, padre);
}
Etiqueta* Etiqueta::info(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Actualizar"), QColor(0xFF0B57A4u), QColor(0xFFE3EEFAu),
                        iconos::lapizContorno, padre);
}
Etiqueta* Etiqueta::ok(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Nuevo"), QColor(0xFF17773Au), QColor(0xFFE3F3E8u), iconos::masCirculo,
                        padre);
}

// Where px changes nothing, a text 50.3 wide gives 20 + 18 + 6 + 51 = 95.
QSize Etiqueta::sizeHint() const {
    QFontMetricsF m(fuente(14, QFont::DemiBold));
    return QSize(px(10) * 2 + px(18) + px(6) + qCeil(m.horizontalAdvance(_texto)),
                 std::max(px(18), qCeil(m.height())) + px(5) * 2);
}

// Keeps the icon, the margins and a little text; paintEvent shortens the rest with an ellipsis.
QSize Etiqueta::minimumSizeHint() const {
    const QSize s = sizeHint();
    return QSize(px(10) * 2 + px(18) + px(6) + px(12), s.height());
}

void Etiqueta::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fondo);
    const QRectF r = QRectF(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The same whole-pixel lengths as sizeHint, so a pill at its size hint never cuts its own text.
    const int lado = px(18);
    iconos::dibujar(p, QRectF(px(10), (height() - lado) / 2.0, lado, lado), _icono, _color);
    const QFont f = fuente(14, QFont::DemiBold);
    QFontMetricsF m(f);
    const int x = px(10) + lado + px(6);
    // At that width of 95, x is 34 and 51.5 is left for the 50.3 of text. The extra half pixel
    // absorbs rounding, and the floor of 0 covers a pill narrower than its margins.
    const QString t = m.elidedText(_texto, Qt::ElideRight, std::max(0.0, width() - x - px(10) + 0.5));
    p.setFont(f);
    // The pen was switched off for the background, and text is drawn with the pen.
    p.setPen(_color);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, t);
}
