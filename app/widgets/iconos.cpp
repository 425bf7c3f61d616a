/*
 * Turns glyphs of the icon font into drawings, pixmaps, icons and button or field decorations.
 * dibujar does the painting here: pixmap calls it on a transparent picture, qicon joins two such
 * pixmaps, and ponerEnBoton renews them when the scale changes. Sizes given to fuente, pixmap and
 * qicon are already scaled, while ponerEnBoton and alInicio take unscaled ones and apply px
 * themselves.
 */
#include "widgets/iconos.h"

#include "escala.h"
#include "tema.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace iconos {
QFont fuente(double lado) {
    QFont f(tema::familiaIconos());
    // setPixelSize needs a size above 0, hence the floor for a tiny or empty rectangle.
    f.setPixelSize(std::max(1, qRound(lado)));
    // Without merging, a glyph the icon font lacks is not taken from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void dibujar(QPainter& p, const QRectF& r, Icono icono, const QColor& color) {
    if (!icono.valido())
        return;
    p.save();
    p.setFont(fuente(std::min(r.width(), r.height())));
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, icono.texto());
    p.restore();
}

QPixmap pixmap(Icono icono, int lado, const QColor& color, qreal proporcion) {
    if (proporcion <= 0)
        proporcion = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(lado, lado) * proporcion);
    // Set before painting, so drawing works in logical units: lado 22 at ratio 2 is a 44 x 44
    // picture painted through a 22 x 22 rectangle.
    pm.setDevicePixelRatio(proporcion);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    dibujar(p, QRectF(0, 0, lado, lado), icono, color);
    return pm;
}

QIcon qicon(Icono icono, int lado, const QColor& color) {
    QIcon i;
    i.addPixmap(pixmap(icono, lado, color), QIcon::Normal);
    i.addPixmap(pixmap(icono, lado, colores::conOpacidad(color, 0.35)), QIcon::Disabled);
    return i;
}

QToolButton* boton(Icono icono, const QColor& color, const QString& ayuda, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setFocusPolicy(Qt::TabFocus);
    b->setCursor(Qt::PointingHandCursor);
    ponerEnBoton(b, icono, 22, color);
    return b;
}

VistaIcono* alInicio(QLineEdit* campo, Icono icono, double tamano, const QColor& color) {
    // A widget of the field's own layout rather than a line-edit action: an action's button is placed for the
    // style's small icon size, and the theme's touch-size minimum for tool buttons then pushes it down.
    auto* capa = new QHBoxLayout(campo);
    auto* v = new VistaIcono(icono, tamano, color, campo);
    v->setObjectName(QStringLiteral("iconoCampo"));
    capa->addWidget(v, 0, Qt::AlignVCenter);
    capa->addStretch(1);
    alAjustar(campo, [campo, capa, tamano] {
        capa->setContentsMargins(px(10), 0, 0, 0);
        // Read back so that only the left margin changes and the field keeps its other three.
        const QMargins m = campo->textMargins();
        campo->setTextMargins(px(tamano) + px(6), m.top(), m.right(), m.bottom());
    });
    return v;
}
void ponerEnBoton(QAbstractButton* b, Icono icono, int lado, const QColor& color) {
    alAjustar(b, [b, icono, lado, color] {
        b->setIcon(qicon(icono, px(lado), color));
        b->setIconSize(QSize(px(lado), px(lado)));
    });
}

}  // namespace iconos
