#include "widgets/estado_vacio.h"

#include "escala.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// A wrapping text centred by stretches: an item aligned in its layout gets the height of its size hint, not
// the height its lines need at the width it really has, and was cut top and bottom.
QHBoxLayout* centrado(QWidget* w) {
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch();
    fila->addWidget(w, 1);
    fila->addStretch();
    return fila;
}
}  // namespace

EstadoVacio::EstadoVacio(Icono icono, const QString& titulo, std::optional<QString> detalle, QWidget* accion,
                         QWidget* padre)
    : QWidget(padre) {
    auto* desplazable = area_desplazable::llenando(this);
    auto* contenido = new QWidget;
    contenido->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(contenido);
    col->addStretch();
    auto* vi = new VistaIcono(icono, 48, colores::secundario, contenido);
    auto* t = new QLabel(titulo, contenido);
    t->setObjectName(QStringLiteral("tituloVacio"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setProperty("estilo", "tituloMedio");
    col->addWidget(vi, 0, Qt::AlignHCenter);
    auto* e1 = new QSpacerItem(0, 0);
    col->addSpacerItem(e1);
    col->addLayout(centrado(t));
    QLabel* d = nullptr;
    QSpacerItem *e2 = nullptr, *e3 = nullptr;
    if (detalle) {
        e2 = new QSpacerItem(0, 0);
        col->addSpacerItem(e2);
        d = new QLabel(*detalle, contenido);
        d->setObjectName(QStringLiteral("detalleVacio"));
        d->setAlignment(Qt::AlignCenter);
        d->setWordWrap(true);
        d->setStyleSheet(QStringLiteral("color: %1;").arg(colores::secundario.name()));
        col->addLayout(centrado(d));
    }
    if (accion) {
        e3 = new QSpacerItem(0, 0);
        col->addSpacerItem(e3);
        accion->setParent(contenido);
        col->addWidget(accion, 0, Qt::AlignHCenter);
    }
    col->addStretch();
    desplazable->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
    _detalle = d;
    _desplazable = desplazable;
    alAjustar(this, [this, col, e1, e2, e3, d] {
        anchoDetalle();
        col->setSpacing(0);
        col->setContentsMargins(px(32), px(32), px(32), px(32));
        e1->changeSize(0, px(12), QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (e2)
            e2->changeSize(0, px(6), QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (e3)
            e3->changeSize(0, px(16), QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (d)
            d->setMaximumWidth(px(420));
        col->invalidate();
    });
}

void EstadoVacio::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    anchoDetalle();
}

void EstadoVacio::anchoDetalle() {
    if (!_detalle)
        return;
    // A short detail keeps one line and a long one wraps at 420 px; where the notice is narrower than that,
    // the detail wraps to the room there is instead of asking for more.
    _detalle->ensurePolished();  // measured in the font the theme gives it
    const int texto = QFontMetrics(_detalle->font()).horizontalAdvance(_detalle->text()) + 2;
    QScrollBar* barra = _desplazable->verticalScrollBar();
    const int sitio = width() - 2 * px(32) - (barra->isVisible() ? barra->width() : 0);
    const int ancho = std::max(0, std::min({px(420), texto, sitio}));
    if (_detalle->minimumWidth() != ancho)
        _detalle->setMinimumWidth(ancho);
}
