/*
 * Draws a rounded notice with an icon, wrapped text and an optional widget at the right, coloured
 * by kind. estiloAviso turns the kind into colours and an icon: the constructor uses it once for
 * the icon, and paintEvent asks again at each repaint for the border and background. The kind is
 * set at construction and has no setter.
 */
#include "widgets/aviso.h"

#include "escala.h"
#include "tema.h"
#include "widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

EstiloAviso estiloAviso(TipoAviso tipo) {
    switch (tipo) {
    case TipoAviso::info: return {colores::infoTexto, colores::infoFondo, iconos::info};
    case TipoAviso::alerta: return {colores::alertaTexto, colores::alertaFondo, iconos::alerta};
    case TipoAviso::error: return {colores::errorTexto, colores::errorFondo, iconos::error};
    case TipoAviso::ok: return {colores::okTexto, colores::okFondo, iconos::okCirculo};
    }
    // Reached only when tipo holds none of the four enumerators, as after a cast from an integer;
    // the notice then looks like info.
    return {colores::infoTexto, colores::infoFondo, iconos::info};
}

Aviso::Aviso(const QString& texto, TipoAviso tipo, QWidget* accion, QWidget* padre) : QFrame(padre), _tipo(tipo) {
    const auto e = estiloAviso(tipo);
    auto* fila = new QHBoxLayout(this);
    auto* icono = new VistaIcono(e.icono, 22, e.frente, this);
    _texto = new QLabel(texto, this);
    _texto->setWordWrap(true);
    // Without this QLabel would guess the format, and a message containing tags could be rendered
    // as rich text.
    _texto->setTextFormat(Qt::PlainText);
    fila->addWidget(icono, 0, Qt::AlignTop);
    // No alignment on the layout or the text's item: an aligned one gets its size hint's height, not the
    // height the wrapped lines need at the width they really have, and long notices were cut.
    _texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Stretch 1 gives the text the width that the icon and accion, both with stretch 0, leave
    // over.
    fila->addWidget(_texto, 1);
    if (accion)
        fila->addWidget(accion, 0, Qt::AlignTop);
    alAjustar(this, [this, fila] {
        fila->setContentsMargins(px(14), px(14), px(14), px(14));
        fila->setSpacing(px(12));
        _texto->setFont(fuente(16));
        _texto->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; line-height: 140%;")
                                  .arg(colores::texto.name())
                                  .arg(fuente(16).pixelSize()));
    });
}

QString Aviso::texto() const { return _texto->text(); }

void Aviso::paintEvent(QPaintEvent*) {
    const auto e = estiloAviso(_tipo);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colores::conOpacidad(e.frente, 0.35), 1));
    p.setBrush(e.fondo);
    // The border is 1 wide and centred on its path, so the half-unit inset keeps it whole: in a
    // width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxf(10), pxf(10));
}
