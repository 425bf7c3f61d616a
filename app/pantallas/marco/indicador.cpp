/*
 * Draws a status as a rounded pill with icon and text, or as a bare centred icon. poner replaces
 * the whole state at once, then renews the description, the layout hint and the painting. The
 * tooltip and the painting both ask muestraSoloIcono which look applies, so they agree.
 */
#include "pantallas/marco/indicador.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "letras.h"
#include "pantallas/marco/marco_comun.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "plataforma/actualizar_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

Indicador::Indicador(QWidget* padre) : QWidget(padre) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    alAjustar(this, [] {});  // the width follows the font
}

void Indicador::poner(Icono icono, QColor color, QString texto, std::optional<QString> detalle, bool soloIcono) {
    _icono = icono;
    _color = color;
    _texto = std::move(texto);
    _detalle = std::move(detalle);
    _soloIcono = soloIcono;
    aplicarDescripcion();
    // A new text changes the size hint, so the layout has to ask for it again; update alone would
    // repaint at the old width.
    updateGeometry();
    update();
}

bool Indicador::muestraSoloIcono() const { return _soloIcono || AjustePantalla::anchoLogico(this) < 96; }

void Indicador::aplicarDescripcion() {
    if (muestraSoloIcono()) {
        // The hidden text has to be in the tooltip here: "A" with detail "B" gives "A. B". In the
        // other branch the text is on screen, so the detail stands alone.
        setToolTip(_detalle ? _texto + QStringLiteral(". ") + *_detalle : _texto);
        setAccessibleName(_texto);
    } else {
        setToolTip(_detalle.value_or(_texto));
        setAccessibleName(_texto);
    }
}

void Indicador::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Crossing the width limit of 96 changes what the tooltip must say.
    aplicarDescripcion();
}

QSize Indicador::sizeHint() const {
    // Looks at the request, not at the current width: otherwise a squeezed pill would go on asking
    // for icon size even once there was room again.
    if (_soloIcono)
        return QSize(px(28), px(36));
    const QFontMetricsF m(fuente(14, QFont::DemiBold));
    // Margin, icon, gap, text, margin. Where px leaves numbers unchanged, a text 100 wide gives 12
    // + 18 + 8 + 100 + 12 = 150.
    return QSize(px(12) + px(18) + px(8) + qCeil(m.horizontalAdvance(_texto)) + px(12), px(36));
}

// Lets the layout squeeze the pill down to its icon instead of forcing the bar wider.
QSize Indicador::minimumSizeHint() const { return QSize(px(28), px(36)); }

void Indicador::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (muestraSoloIcono()) {
        const double l = pxf(20);
        iconos::dibujar(p, QRectF(width() / 2.0 - l / 2, height() / 2.0 - l / 2, l, l), _icono, _color);
        return;
    }
    QPainterPath pp;
    pp.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(pp, colores::conOpacidad(_color, 0.09));
    // The same whole-pixel lengths as sizeHint, so the pill at its size hint shows its whole text.
    const int l = px(18);
    iconos::dibujar(p, QRectF(px(12), height() / 2.0 - l / 2.0, l, l), _icono, _color);
    const QFont f = fuente(14, QFont::DemiBold);
    p.setFont(f);
    p.setPen(_color);
    const int x = px(12) + l + px(8);
    const QRectF zona(x, 0, width() - x - px(12), height());
    p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(_texto, Qt::ElideRight, zona.width() + 0.5));
}
