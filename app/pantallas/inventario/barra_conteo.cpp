/*
 * Shows the product count beside a button that opens the order menu. The menu is rebuilt each time
 * it opens, from the order that the actual callback returns. Choosing an entry only emits
 * ordenElegido; the button's text changes when the owner calls poner with the new order.
 */
#include "pantallas/inventario/barra_conteo.h"

#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/inventario_comun.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {
constexpr Icono kOrdenar{0xe8d5, "swap_vert"};
constexpr Icono kRadioLleno{0xe837, "radio_button_checked"};
constexpr Icono kRadioVacio{0xe836, "radio_button_unchecked"};
}  // namespace

BarraConteo::BarraConteo(std::function<OrdenProductos()> actual, QWidget* padre)
    : QWidget(padre), _actual(std::move(actual)) {
    auto* lcont = new QHBoxLayout(this);
    lcont->setContentsMargins(0, 0, 0, 0);
    _conteo = etiquetaEstilada(QString(), 16, 400, colores::secundario);
    _conteo->setObjectName(QStringLiteral("conteoProductos"));
    lcont->addWidget(_conteo, 1);
    _botonOrden = inventario::botonTexto(QString(), kOrdenar, QStringLiteral("botonOrden"));
    _menuOrden = new QMenu(this);
    _menuOrden->setObjectName(QStringLiteral("menuOrden"));
    // aboutToShow comes before the menu appears, so the entries are in place when it is laid out.
    // The callback actual must not be empty, since llenarMenu calls it without a test.
    errores::conectar(_menuOrden, &QMenu::aboutToShow, this, [this] { llenarMenu(); });
    // Opens at the button's lower left corner. popup returns at once, unlike exec, so no nested
    // event loop runs here.
    connect(_botonOrden, &QPushButton::clicked, this,
            [this] { _menuOrden->popup(_botonOrden->mapToGlobal(QPoint(0, _botonOrden->height()))); });
    lcont->addWidget(_botonOrden);
    alAjustar(this, [this, lcont] {
        setContentsMargins(0, px(8), 0, px(4));
        lcont->setContentsMargins(0, px(8), 0, px(4));
    });
}

void BarraConteo::llenarMenu() {
    // Clearing deletes the actions the menu owns, so a QAction pointer from an earlier opening
    // must not be kept.
    _menuOrden->clear();
    const OrdenProductos actual = _actual();
    for (const OrdenProductos o : OrdenProductos::valores()) {
        QAction* a = _menuOrden->addAction(
            iconos::qicon(o == actual ? kRadioLleno : kRadioVacio, px(22), o == actual ? Colores::marca() : colores::secundario),
            o.etiqueta());
        a->setObjectName(QStringLiteral("orden_") + o.codigo());
        a->setFont(fuente(16));
        const OrdenProductos valor = o;
        // The entry carries its own copy of the order, because the loop variable is gone by the
        // time the user clicks.
        errores::conectar(a, &QAction::triggered, this, [this, valor] { emit ordenElegido(valor); });
    }
}

// The button shows the order passed here, whereas the menu marks the one from _actual. Pass the
// same order, or the two will disagree.
void BarraConteo::poner(qint64 productos, const OrdenProductos& orden) {
    _conteo->setText(inventario::plural(productos, QStringLiteral("producto"), QStringLiteral("productos")));
    _botonOrden->setText(QStringLiteral("Ordenar por: ") + orden.etiqueta());
}
