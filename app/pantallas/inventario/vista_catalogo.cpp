/*
 * Lets the user mark catalogue items and add them to the inventory with a price and a quantity. A
 * change of search, category or mark runs refrescar(), which searches the catalogue into _visibles
 * and redraws the count, the list and the panel of chosen items from it. The choices live in
 * _elecciones, apart from the list, so they outlast a change of filter. Adding, editing and
 * deleting are coroutines that wait for a dialogue and check through a QPointer that the view
 * still exists. An edited or deleted item goes through recargar(), which raises _version so that
 * the rows are built again.
 */
#include "pantallas/inventario/vista_catalogo.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/barra_filtros.h"
#include "pantallas/inventario/dialogo_item_catalogo.h"
#include "pantallas/inventario/fila_catalogo.h"
#include "pantallas/inventario/fila_elegida.h"
#include "pantallas/inventario/panel_elegidos.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"
#include "widgets/lista_larga.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr Icono kMasCatalogo{0xe145, "add"};
constexpr Icono kAtras{0xe5c4, "arrow_back"};
constexpr Icono kLupaTachadaCatalogo{0xea76, "search_off"};
constexpr Icono kDobleCheck{0xe877, "done_all"};
}  // namespace

// The parts are built from top to bottom into _columna. refrescar() comes last because it writes
// to the filter bar, the count, the list area and the chosen panel, which must exist by then.
VistaCatalogo::VistaCatalogo(EstadoApp& estado, std::function<void()> alVolver, std::function<void(int)> alAgregar,
                             QWidget* padre)
    : QWidget(padre), _estado(estado), _alVolver(std::move(alVolver)), _alAgregar(std::move(alAgregar)) {
    setObjectName(QStringLiteral("vistaCatalogo"));
    // A snapshot of the codes already in the inventory, read again only in recargar(). The count,
    // the rows and the marking all test against it.
    _yaTiene = catalogo::codigosYaAgregados(_estado.pos());
    const std::optional<Rubro> rubro = RubroDeLaTienda::rubro(_estado.pos());
    _columna = new QVBoxLayout(this);
    _columna->setSpacing(0);
    construirEncabezado(rubro);
    construirFiltros(rubro);
    _conteo = etiquetaEstilada(QString(), 16, 400, colores::secundario);
    _conteo->setObjectName(QStringLiteral("conteoCatalogo"));
    _columna->addWidget(_conteo);
    construirContenido();
    alAjustar(this, [this] {
        _columna->setContentsMargins(px(24), px(24), px(24), px(24));
        _conteo->setContentsMargins(0, px(8), 0, 0);
    });
    refrescar();
}

void VistaCatalogo::construirEncabezado(const std::optional<Rubro>& rubro) {
    _nuevo = new QPushButton(QStringLiteral("Nuevo en el catálogo"));
    _nuevo->setObjectName(QStringLiteral("nuevoEnCatalogo"));
    // Tab reaches the button but a click does not give it the focus, so the search box keeps the
    // keyboard after a click.
    _nuevo->setFocusPolicy(Qt::TabFocus);
    // No item means a new one: editar() tells creating from changing by the empty optional.
    connect(_nuevo, &QPushButton::clicked, this, [this] { errores::lanzar(editar(std::nullopt)); });
    _volver = new QPushButton(QStringLiteral("Volver al inventario"));
    _volver->setObjectName(QStringLiteral("volverInventario"));
    _volver->setFocusPolicy(Qt::TabFocus);
    // The pictures are drawn again at every change of scale: a picture drawn smaller than the icon size is
    // not enlarged, and stayed small after a zoom.
    iconos::ponerEnBoton(_nuevo, kMasCatalogo, 20, colores::texto);
    iconos::ponerEnBoton(_volver, kAtras, 20, colores::texto);
    connect(_volver, &QPushButton::clicked, this, [this] {
        if (_alVolver)
            _alVolver();
    });
    _columna->addWidget(new Encabezado(AyudasDelRubro::nombreCatalogo(rubro),
                                       QStringLiteral("Toca los productos que vendes. A la derecha pones tu precio y "
                                                      "cuántos tienes."),
                                       {_nuevo, _volver}));
}

void VistaCatalogo::construirFiltros(const std::optional<Rubro>& rubro) {
    BarraFiltros::Opciones o;
    o.nombreBusqueda = QStringLiteral("busquedaCatalogo");
    o.textoBusqueda = QStringLiteral("Buscar en el catálogo (") + AyudasDelRubro::ejemploBusqueda(rubro) + QLatin1Char(')');
    o.anchoBusqueda = 360;
    o.nombreCombo = QStringLiteral("categoriaCatalogo");
    o.anchoCombo = 280;
    _barra = new BarraFiltros(o);
    errores::conectar(_barra, &BarraFiltros::cambio, this, [this] { refrescar(); });
    _marcar = new QPushButton;
    _marcar->setObjectName(QStringLiteral("marcarVisibles"));
    _marcar->setProperty("tipo", QStringLiteral("texto"));
    _marcar->setFocusPolicy(Qt::TabFocus);
    iconos::ponerEnBoton(_marcar, kDobleCheck, 20, colores::foco);
    // Marks what the last refrescar() found, which is what the list shows, and not the whole
    // catalogue.
    errores::conectar(_marcar, &QPushButton::clicked, this, [this] { marcarVisibles(_visibles); });
    _barra->agregar(_marcar);
    _columna->addWidget(_barra);
}

void VistaCatalogo::construirContenido() {
    auto* contenido = new QHBoxLayout;
    auto* zona = new QWidget;
    // Holds one widget at a time, the list or the notice that explains why there is none;
    // refrescarLista() swaps them.
    _zonaLista = new QVBoxLayout(zona);
    _zonaLista->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the list the width left over by the chosen panel, whose width is fixed
    // below.
    contenido->addWidget(new Panel(zona, 0), 1);
    _elegidos = new PanelElegidos;
    conectarElegidos();
    auto* panelElegidos = new Panel(_elegidos, 0);
    panelElegidos->setObjectName(QStringLiteral("panelElegidos"));
    contenido->addWidget(panelElegidos);
    _columna->addLayout(contenido, 1);
    alAjustar(panelElegidos, [contenido, panelElegidos] {
        contenido->setContentsMargins(0, px(8), 0, 0);
        contenido->setSpacing(px(20));
        panelElegidos->setFixedWidth(px(440));
    });
}

// The panel only reports what was pressed. The choices are changed here, in the view that owns
// them, and the panel is drawn again from them by refrescarElegidos().
void VistaCatalogo::conectarElegidos() {
    errores::conectar(_elegidos, &PanelElegidos::quitarTodos, this, [this] { quitarTodos(); });
    errores::conectar(_elegidos, &PanelElegidos::agregar, this, [this] { errores::lanzar(agregar()); });
    errores::conectar(_elegidos, &PanelElegidos::quitar, this, [this](const QString& codigo) {
        for (const auto& el : _elecciones)
            if (el->item.codigo == codigo) {
                // A copy, because alternar() erases the choice that owns this item and a reference
                // into it would dangle. The return that follows matters too: the erase invalidates
                // the loop's iterators.
                const ItemCatalogo item = el->item;
                alternar(item);
                return;
            }
    });
}

VistaCatalogo::~VistaCatalogo() = default;

// These bodies stay out of the header because it only forward-declares ListaLarga, BarraFiltros
// and PanelElegidos, and they need the full types. lista() gives null while the empty notice
// stands in the list's place.
ListaLarga* VistaCatalogo::lista() const { return _lista; }
QLineEdit* VistaCatalogo::busqueda() const { return _barra->busqueda(); }
QComboBox* VistaCatalogo::comboCategoria() const { return _barra->combo(); }
QPushButton* VistaCatalogo::botonQuitarTodos() const { return _elegidos->botonQuitarTodos(); }
BotonPrincipal* VistaCatalogo::botonAgregar() const { return _elegidos->botonAgregar(); }
QLabel* VistaCatalogo::tituloElegidos() const { return _elegidos->titulo(); }
QWidget* VistaCatalogo::vacioElegidos() const { return _elegidos->vacio(); }
FilaElegida* VistaCatalogo::filaElegida(const QString& codigo) const { return _elegidos->fila(codigo); }

// Asked from the Pos at each call and not kept in a member.
CatalogoTienda VistaCatalogo::catalogo() { return CatalogoDeLaTienda::catalogo(_estado.pos()); }

// Items are compared by code, so a mark is still found after a new search has filled _visibles
// with other copies of the same items.
bool VistaCatalogo::marcado(const QString& codigo) const {
    return std::any_of(_elecciones.begin(), _elecciones.end(), [&](const auto& e) { return e->item.codigo == codigo; });
}

void VistaCatalogo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first showing moves the focus to the search box; when the view is hidden and shown
    // again, the focus is left alone.
    if (!_enfocado) {
        _enfocado = true;
        _barra->busqueda()->setFocus();
    }
}

// Escape arrives here when the focused child has not used it, since Qt passes ignored keys up to
// the parent. With a modifier held it is treated like any other key.
void VistaCatalogo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (_alVolver)
            _alVolver();
        // Returns at once, touching no member after the callback, since going back may take this
        // view down.
        return;
    }
    QWidget::keyPressEvent(e);
}

// The one path by which the screen follows the data. _visibles is replaced first, because the
// count, the rows and the button that marks the visible items all read it.
void VistaCatalogo::refrescar() {
    CatalogoTienda cat = catalogo();
    _visibles = cat.buscar(_barra->categoria(), _barra->texto());
    const qsizetype total = _visibles.size();
    // The items found that the inventory lacks, whether marked or not.
    const qsizetype k = std::count_if(_visibles.begin(), _visibles.end(),
                                      [this](const ItemCatalogo& i) { return !_yaTiene.contains(i.codigo); });
    _barra->actualizar(cat.categorias(), _barra->categoria());
    refrescarConteo(total, k);
    refrescarLista(cat.items().isEmpty(), total);
    refrescarElegidos();
}

// total is what the search found and k how many of those the inventory lacks. With 12 found and 5
// already owned, k is 7: the button reads "Marcar los 7 de la lista" and the count adds that 5 are
// already in the inventory.
void VistaCatalogo::refrescarConteo(qsizetype total, qsizetype k) {
    // A search of spaces alone is no filter. Without a filter the button stays hidden, so the
    // whole catalogue is not offered for marking in one click.
    const bool filtrado = _barra->categoria().has_value() || !_barra->texto().trimmed().isEmpty();
    _marcar->setVisible(k > 0 && filtrado);
    _marcar->setText(QStringLiteral("Marcar los ") + QString::number(k) + QStringLiteral(" de la lista"));

    QString conteo = QString::number(total) + QLatin1Char(' ') +
                     (total == 1 ? QStringLiteral("producto") : QStringLiteral("productos")) +
                     QStringLiteral(" en el catálogo");
    if (total - k >= 1)
        conteo += QStringLiteral(" · ") + QString::number(total - k) + QStringLiteral(" ya están en tu inventario");
    _conteo->setText(conteo);
}

// Does the least work that brings the list up to date: a new list for another search or category,
// the same list with its rows built again when the catalogue changed, and a plain update of the
// rows when only the marks did.
void VistaCatalogo::refrescarLista(bool catalogoVacio, qsizetype total) {
    const QString textoBusqueda = _barra->texto();
    // The list, or why there is none.
    if (catalogoVacio || _visibles.isEmpty()) {
        if (_lista) {
            _zonaLista->removeWidget(_lista);
            _lista->hide();
            _lista->deleteLater();
            // Cleared by hand: deleteLater() waits for the event loop, and until then the QPointer
            // would still give the old list, which lista() and the next refresh would take for a
            // live one.
            _lista = nullptr;
            _claveLista.clear();
        }
        const QString clave = catalogoVacio ? QStringLiteral("vacio") : QStringLiteral("nada");
        // While the reason stays the same the notice is kept, so typing more letters that find
        // nothing does not build it again. _claveVacio outlives the notice, hence the test of
        // _vacio as well.
        if (!_vacio || _claveVacio != clave) {
            if (_vacio) {
                _zonaLista->removeWidget(_vacio);
                _vacio->hide();
                _vacio->deleteLater();
            }
            _claveVacio = clave;
            _vacio = catalogoVacio
                         ? new EstadoVacio(iconos::caja, QStringLiteral("El catálogo está vacío"),
                                           QStringLiteral("Toca «Nuevo en el catálogo» para agregar los productos que "
                                                          "vendes. Después los marcas aquí para pasarlos al inventario."))
                         : new EstadoVacio(kLupaTachadaCatalogo, QStringLiteral("No está en el catálogo"),
                                           QStringLiteral("Prueba con otra palabra. Si no aparece, créalo con «Nuevo en "
                                                          "el catálogo»."));
            _vacio->setObjectName(QStringLiteral("vacioCatalogo"));
            _zonaLista->addWidget(_vacio);
        }
    } else {
        if (_vacio) {
            _zonaLista->removeWidget(_vacio);
            _vacio->hide();
            _vacio->deleteLater();
            _vacio = nullptr;
        }
        const QString clave = textoBusqueda + QLatin1Char('|') + _barra->categoria().value_or(QString());
        // The version is a third section after the text and the category. With the search "pan"
        // and the category "Dulces" the key is "pan|Dulces|0", and "pan|Dulces|1" after an edit;
        // the first two sections still match, so the list stays and only its rows are rebuilt.
        const QString claveCompleta = clave + QLatin1Char('|') + QString::number(_version);
        if (!_lista || _claveLista.section(QLatin1Char('|'), 0, 1) != clave) {
            if (_lista) {
                _zonaLista->removeWidget(_lista);
                _lista->hide();
                _lista->deleteLater();
            }
            // The list calls these functions later, whenever it needs a row or one is clicked, so
            // they hold a QPointer and test it.
            QPointer<VistaCatalogo> yo(this);
            _lista = new ListaLarga(static_cast<int>(total), 76, [yo](int i) -> QWidget* {
                // refrescar() replaces _visibles before the list learns its new count, so a list
                // still counting the earlier result may ask for an index past the end. It gets a
                // blank widget.
                if (!yo || i >= yo->_visibles.size())
                    return new QWidget;
                const ItemCatalogo& item = yo->_visibles[i];
                return new FilaCatalogo(
                    item, yo->_yaTiene.contains(item.codigo),
                    [yo](const QString& c) { return yo && yo->marcado(c); },
                    [yo](const ItemCatalogo& it) {
                        if (yo)
                            yo->alternar(it);
                    },
                    [yo](const ItemCatalogo& it) {
                        if (yo)
                            errores::lanzar(yo->editar(it));
                    },
                    [yo](const ItemCatalogo& it) {
                        if (yo)
                            errores::lanzar(yo->eliminar(it));
                    });
            });
            _lista->setObjectName(QStringLiteral("listaCatalogo"));
            _zonaLista->addWidget(_lista);
        } else if (_claveLista != claveCompleta || _lista->cantidad() != total) {
            // Same search and category, but an item was changed or deleted, or the number found
            // differs: the list widget stays and reads its rows again from the new _visibles.
            _lista->ponerCantidad(static_cast<int>(total));
            _lista->reconstruir();
        } else {
            // Only the marks can have changed, so the rows already built are updated in place,
            // with no new widgets.
            for (int i : _lista->filasConstruidas())
                if (auto* f = qobject_cast<FilaCatalogo*>(_lista->fila(i)))
                    f->actualizar();
        }
        _claveLista = claveCompleta;
    }
}

// refrescar() ends with this. agregar() also calls it by itself, when it raises _agregando and
// when it lowers it after a failure, as neither changes the list.
void VistaCatalogo::refrescarElegidos() { _elegidos->actualizar(_elecciones, _agregando); }

void VistaCatalogo::alternar(const ItemCatalogo& item) {
    if (_yaTiene.contains(item.codigo))
        return;
    // A second call for the same code removes the choice. A new one goes to the end, so the
    // choices keep the order in which they were marked.
    auto it = std::find_if(_elecciones.begin(), _elecciones.end(),
                           [&](const auto& e) { return e->item.codigo == item.codigo; });
    if (it != _elecciones.end())
        _elecciones.erase(it);
    else
        _elecciones.push_back(std::make_unique<Eleccion>(item));
    refrescar();
}

// Items already owned or already marked are passed over: a code gets no second choice, and what
// was typed for a marked one is kept. The refresh comes once, after the loop.
void VistaCatalogo::marcarVisibles(const QList<ItemCatalogo>& items) {
    const QList<ItemCatalogo> copia = items;
    for (const ItemCatalogo& i : copia)
        if (!_yaTiene.contains(i.codigo) && !marcado(i.codigo))
            _elecciones.push_back(std::make_unique<Eleccion>(i));
    refrescar();
}

void VistaCatalogo::quitarTodos() {
    _elecciones.clear();
    refrescar();
}

// Checks each choice, asks for confirmation, then hands them over in a single call. Nothing is
// added if any row has an error or the question is declined.
QCoro::Task<void> VistaCatalogo::agregar() {
    if (_agregando || _elecciones.empty())
        co_return;
    QPointer<VistaCatalogo> yo(this);
    // Copies of the items with their parsed numbers, taken before the question, so what is added
    // is what was checked.
    QList<EleccionCatalogo> picks;
    bool conError = false;
    for (const auto& e : _elecciones) {
        const std::optional<qint64> p = dinero::parsearPesos(e->precio);
        // An empty quantity counts as 0, so a product can be added without stock; the price has no
        // such default.
        QString textoCantidad = e->cantidad.trimmed();
        if (textoCantidad.isEmpty())
            textoCantidad = QStringLiteral("0");
        const std::optional<qint64> q = dinero::parsearCantidad(textoCantidad, e->item.unidad, true);
        // Both errors are set or cleared on each pass, so a row corrected since the last try loses
        // its message.
        e->errorPrecio = !p || *p < 1 ? std::optional<QString>(QStringLiteral("Escribe un precio mayor que 0"))
                                      : std::nullopt;
        e->errorCantidad = std::nullopt;
        if (!q)
            e->errorCantidad = e->item.unidad.decimales ? QStringLiteral("Número no válido (ej.: 2,5)")
                                                        : QStringLiteral("Solo números enteros");
        if (e->errorPrecio || e->errorCantidad)
            conError = true;
        else
            picks << EleccionCatalogo{e->item, *p, *q};
    }
    // Shown after the loop, so that every wrong row is marked at once and not just the first.
    _elegidos->mostrarErrores();
    if (conError) {
        comunes::mostrarMensaje(this, QStringLiteral("Revisa los productos marcados en rojo."), true);
        co_return;
    }
    const QString titulo = picks.size() == 1 ? QStringLiteral("Agregar 1 producto")
                                             : QStringLiteral("Agregar ") + QString::number(picks.size()) + QStringLiteral(" productos");
    auto pregunta = comunes::confirmar(this, QStringLiteral("Agregar"),
                                       QStringLiteral("Se agregarán a tu inventario con el precio y la cantidad que "
                                                      "escribiste. Después puedes cambiarlos en Inventario."),
                                       titulo);
    const bool si = co_await pregunta;
    // The view may have been destroyed while the question was open, so yo is tested before any
    // member is used.
    if (!si || !yo)
        co_return;
    _agregando = true;
    refrescarElegidos();
    EstadoApp& estado = AlcanceApp::leer(_estado);
    try {
        if (!estado.usuario())
            throw ErrorPos(QStringLiteral("Solo un administrador puede agregar productos."));
        const int agregados = catalogo::agregarDesdeCatalogo(estado.pos(), picks, *estado.usuario());
        // Lowered before the callback, because the success path returns without reaching the reset
        // at the end.
        _agregando = false;
        // A local copy keeps the function alive during its own call, even if that call destroys
        // the view and the member with it.
        auto alAgregar = _alAgregar;
        if (alAgregar)
            alAgregar(agregados);
        co_return;
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
    } catch (...) {
        comunes::mostrarMensaje(this, QStringLiteral("No se pudieron agregar. El inventario no cambió. Inténtalo otra vez."),
                                true);
    }
    // After a failure the choices and what was typed in them remain, and the panel is released for
    // another try.
    if (yo) {
        _agregando = false;
        refrescarElegidos();
    }
}

// With an item it changes that one; without, it creates one, and the category being filtered goes
// to the dialogue. A cancelled dialogue gives no item and nothing is reloaded.
QCoro::Task<void> VistaCatalogo::editar(std::optional<ItemCatalogo> item) {
    QPointer<VistaCatalogo> yo(this);
    const bool creando = !item.has_value();
    auto dialogo = DialogoItemCatalogo::abrir(this, AlcanceApp::leer(_estado), std::move(item),
                                               creando ? _barra->categoria() : std::nullopt);
    const std::optional<ItemCatalogo> hecho = co_await dialogo;
    if (!hecho || !yo)
        co_return;
    recargar(hecho, std::nullopt);
    comunes::mostrarMensaje(this, creando ? QStringLiteral("«") + hecho->nombre + QStringLiteral("» agregado al catálogo.")
                                          : QStringLiteral("Cambios guardados en el catálogo."));
}

// The item is taken by value: it comes from a row of the list, and that row may be gone by the
// time the question is answered.
QCoro::Task<void> VistaCatalogo::eliminar(ItemCatalogo item) {
    QPointer<VistaCatalogo> yo(this);
    auto pregunta = comunes::confirmar(this, QStringLiteral("Eliminar"),
                                       QStringLiteral("Deja de aparecer en esta lista. Tu inventario no cambia: si ya lo "
                                                      "tienes, sigue en Inventario."),
                                       QStringLiteral("¿Eliminar «") + item.nombre + QStringLiteral("» del catálogo?"),
                                       QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    try {
        if (!estado.usuario())
            co_return;
        catalogo().eliminar(item.codigo, *estado.usuario());
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        // The deletion failed, so the list and the marks are left as they were.
        co_return;
    }
    recargar(std::nullopt, item.codigo);
    comunes::mostrarMensaje(this, QStringLiteral("«") + item.nombre + QStringLiteral("» eliminado del catálogo."));
}

// Brings the view in line after a catalogue change: first the choices, then the owned codes and
// the category filter, and last the refresh that draws them all.
void VistaCatalogo::recargar(std::optional<ItemCatalogo> cambiado, std::optional<QString> quitar) {
    // Drops the choice with that code and tells whether there was one.
    auto soltar = [this](const QString& codigo) {
        auto it = std::find_if(_elecciones.begin(), _elecciones.end(),
                               [&](const auto& e) { return e->item.codigo == codigo; });
        if (it == _elecciones.end())
            return false;
        _elecciones.erase(it);
        return true;
    };
    if (quitar)
        soltar(*quitar);
    // Only an item that was marked is marked again. Its new choice is made from the changed item
    // alone and goes to the end, so the earlier price and quantity are not carried over.
    if (cambiado && soltar(cambiado->codigo))
        _elecciones.push_back(std::make_unique<Eleccion>(*cambiado));
    _yaTiene = catalogo::codigosYaAgregados(_estado.pos());
    // Deleting or moving the last item of the filtered category makes that category disappear; a
    // filter left on it would find nothing.
    if (_barra->categoria() && !catalogo().categorias().contains(*_barra->categoria()))
        _barra->quitarCategoria();
    // Without this, renaming an item would leave the search, the category and the count equal, and
    // refrescarLista() would keep the rows with the old name.
    ++_version;
    refrescar();
}
