/*
 * Arranges the main area, where either the product table or an empty-state widget is shown, with
 * an optional side panel next to it. Callers pass a key with each request: the same key keeps the
 * existing widget, a new one replaces it. The width then decides whether the panel shares the row
 * with the table or takes it alone.
 */
#include "pantallas/inventario/contenido_inventario.h"

#include "escala.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "pantallas/inventario/tabla_productos.h"
#include "widgets/comunes.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

ContenidoInventario::ContenidoInventario(QWidget* padre) : QWidget(padre) {
    _fila = new QHBoxLayout(this);
    _fila->setContentsMargins(0, 0, 0, 0);
    auto* zona = new QWidget;
    _zonaTabla = new QVBoxLayout(zona);
    _zonaTabla->setContentsMargins(0, 0, 0, 0);
    _panelTabla = new Panel(zona, 0);
    _fila->addWidget(_panelTabla, 1);
    alAjustar(this, [this] {
        _fila->setSpacing(px(20));
        // Room for the table's titles and a few rows, or the side panel's heading, fields and buttons.
        setMinimumHeight(px(420));
        ajustarPanelLateral();
    });
}

TablaProductos* ContenidoInventario::tabla() const { return _tabla; }

void ContenidoInventario::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only the width decides the arrangement, so a change of height alone is ignored.
    if (e->size().width() != e->oldSize().width())
        ajustarPanelLateral();
}

void ContenidoInventario::quitarTabla() {
    if (!_tabla)
        return;
    _zonaTabla->removeWidget(_tabla);
    // Hidden at once because deleteLater waits for the event loop. The delay lets the table be
    // replaced from a handler of its own signal, and nulling _tabla keeps later calls away from
    // the dying widget.
    _tabla->hide();
    _tabla->deleteLater();
    _tabla = nullptr;
}

void ContenidoInventario::quitarVacio() {
    if (!_vacio)
        return;
    _zonaTabla->removeWidget(_vacio);
    _vacio->hide();
    _vacio->deleteLater();
    _vacio = nullptr;
}

void ContenidoInventario::mostrarVacio(const QString& clave, const std::function<QWidget*()>& crear) {
    quitarTabla();
    // The pointer is tested as well as the key, because _claveVacio keeps its last value after
    // quitarVacio.
    if (_vacio && _claveVacio == clave)
        return;
    quitarVacio();
    _claveVacio = clave;
    _vacio = crear();
    _zonaTabla->addWidget(_vacio);
}

void ContenidoInventario::mostrarTabla(const std::shared_ptr<ListaProductos>& productos, const QString& clave,
                                       bool consulto, const std::optional<QString>& elegido,
                                       std::function<void(const QString&)> accion) {
    quitarVacio();
    if (_tabla && _tabla->clave == clave) {
        // Only stored data changed: the same table keeps its place and reads its rows again.
        if (consulto)
            _tabla->ponerProductos(productos);
        // The selection is applied even when no query ran. The new accion is dropped on this path:
        // a kept table goes on using the one it was built with.
        _tabla->ponerSeleccionado(elegido);
        return;
    }
    quitarTabla();
    _tabla = new TablaProductos(productos, elegido, std::move(accion));
    _tabla->clave = clave;
    _zonaTabla->addWidget(_tabla);
}

void ContenidoInventario::mostrarPanel(const QString& clave, const std::function<QWidget*()>& crear) {
    if (clave == _clavePanel)
        return;
    // Recorded before the panel is built, so repeating the same key does not call crear again.
    _clavePanel = clave;
    if (_panelLateral) {
        _fila->removeWidget(_panelLateral);
        _panelLateral->hide();
        _panelLateral->deleteLater();
        _panelLateral = nullptr;
    }
    if (!crear) {
        // The old panel may have hidden the table, so the table has to be shown again here.
        ajustarPanelLateral();
        return;
    }
    QWidget* panel = crear();
    if (!panel)
        return;
    panel->setObjectName(QStringLiteral("panelLateral"));
    _panelLateral = panel;
    _fila->addWidget(panel);
    alAjustar(panel, [this] { ajustarPanelLateral(); });
}

void ContenidoInventario::ajustarPanelLateral() {
    if (!_panelLateral) {
        _panelTabla->show();
        return;
    }
    // Beside the table while both fit; where the table would be too narrow to show a name (a large zoom), the
    // side panel takes the row alone until it is closed.
    const double libre = AjustePantalla::anchoLogico(this) - 20 - 440;
    const bool solo = libre < TablaProductos::anchoMinimo();
    _panelTabla->setVisible(!solo);
    if (solo) {
        // Both limits are set because an earlier setFixedWidth left minimum and maximum equal;
        // without lifting the maximum the panel could not grow to fill the row.
        _panelLateral->setMinimumWidth(px(440));
        _panelLateral->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        _panelLateral->setFixedWidth(px(440));
    }
}
