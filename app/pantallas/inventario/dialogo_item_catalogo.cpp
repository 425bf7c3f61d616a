/*
 * Asks for the name, category, unit and reference price of a catalogue item and stores it as a new
 * item or as a change to the one given. The constructor fills the form, and the main button, Enter
 * in the name or price field and Ctrl+S all lead to _guardar. That method checks the fields, calls
 * the catalogue and closes with result 1 only after the item has been stored. The item travels
 * back to abrir through a shared holder, _salida, which both the dialog and the waiting coroutine
 * keep alive.
 */
#include "pantallas/inventario/dialogo_item_catalogo.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/estilo_texto.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A vertical gap whose height is given in unscaled units and converted by px().
QWidget* espacio(double alto) {
    auto* w = new QWidget;
    alAjustar(w, [w, alto] { w->setFixedHeight(px(alto)); });
    return w;
}
}  // namespace

// The presence of item decides between changing and creating: it selects the titles and captions,
// the starting values and, in _guardar, the catalogue call.
DialogoItemCatalogo::DialogoItemCatalogo(QWidget* contexto, EstadoApp& estado, std::optional<ItemCatalogo> item,
                                           std::optional<QString> propuesta)
    : Dialogo(contexto, item ? QStringLiteral("Modificar en el catálogo") : QStringLiteral("Nuevo en el catálogo"), true,
              440),
      _estado(estado), _item(std::move(item)) {
    setObjectName(QStringLiteral("dialogoItemCatalogo"));
    Pos& pos = estado.pos();
    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    _nombre = new CampoTexto(QStringLiteral("Nombre *"));
    _nombre->setObjectName(QStringLiteral("nombreItem"));
    _nombre->entrada()->setInputMethodHints(Qt::ImhPreferUppercase);
    if (_item)
        _nombre->ponerTexto(_item->nombre);
    _nombre->alEnviar = [this] { errores::proteger([this] { _guardar(); }); };
    col->addWidget(_nombre);
    col->addWidget(espacio(14));

    // The catalogue's categories first, then the inventory's that are not among them.
    QStringList categorias = CatalogoDeLaTienda::catalogo(pos).categorias();
    // The comparison is exact and minds capitals, so two names that differ only in case are both
    // offered.
    for (const QString& c : pos.productos().categorias())
        if (!categorias.contains(c))
            categorias << c;
    _categoria = new CampoCategoria(estado, categorias);
    _categoria->setObjectName(QStringLiteral("categoriaItem"));
    // An existing item keeps its own category. The proposal counts only for a new item, and
    // without one the field is left as it was built.
    if (_item)
        _categoria->ponerValor(_item->categoria);
    else if (propuesta)
        _categoria->ponerValor(*propuesta);
    col->addWidget(_categoria);
    col->addWidget(espacio(14));

    _unidad = new CampoUnidad(estado, _item ? _item->unidad : Unidad::unid(), QStringLiteral("Unidad de medida"));
    _unidad->setObjectName(QStringLiteral("unidadItem"));
    col->addWidget(_unidad);
    col->addWidget(espacio(14));

    _precio = new CampoPesos(QStringLiteral("Precio de referencia *"));
    _precio->setObjectName(QStringLiteral("precioItem"));
    if (_item)
        _precio->ponerTexto(dinero::precioEditable(_item->precio));
    _precio->alEnviar = [this] { errores::proteger([this] { _guardar(); }); };
    col->addWidget(_precio);

    // The holder stays hidden while there is no refusal, so its top margin of px(14) takes no room
    // in the form.
    _zonaError = new QWidget;
    auto* ze = new QVBoxLayout(_zonaError);
    ze->setContentsMargins(0, 0, 0, 0);
    alAjustar(_zonaError, [ze] { ze->setContentsMargins(0, px(14), 0, 0); });
    _zonaError->hide();
    col->addWidget(_zonaError);
    col->addWidget(espacio(14));
    auto* nota = new QLabel(QStringLiteral("Esto cambia solo el catálogo. Para tu inventario usa «Agregar» o Inventario."));
    nota->setWordWrap(true);
    estiloTexto(nota, 14, 400, colores::secundario);
    col->addWidget(nota);
    cuerpo()->addWidget(campo_texto::listaAjustada(contenido));

    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("cancelarItem"));
    cancelar->setFocusPolicy(Qt::TabFocus);
    connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(cancelar);
    auto* guardar =
        new BotonPrincipal(_item ? QStringLiteral("Guardar cambios") : QStringLiteral("Agregar al catálogo"),
                           [this] { errores::proteger([this] { _guardar(); }); });
    guardar->setObjectName(QStringLiteral("guardarItem"));
    guardar->ponerIcono(iconos::check);
    acciones()->addWidget(guardar);
    ponerPredeterminado(guardar);
    ponerFocoInicial(_nombre->entrada());
    // Ctrl+S saves from any field of the dialog, also from a drop-down that keeps its own keys.
    auto* atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(atajo, &QShortcut::activated, this, [this] { errores::proteger([this] { _guardar(); }); });
}

QCoro::Task<std::optional<ItemCatalogo>> DialogoItemCatalogo::abrir(QWidget* contexto, EstadoApp& estado,
                                                                    std::optional<ItemCatalogo> item,
                                                                    std::optional<QString> propuesta) {
    auto* d = new DialogoItemCatalogo(contexto, estado, std::move(item), std::move(propuesta));
    // The pointer is copied before the dialog opens. The coroutine then owns the holder as well
    // and can read it after the wait without touching d, whatever has become of the dialog by
    // then.
    auto salida = d->_salida;
    d->open();
    auto cierre = d->resultado();
    const int r = co_await cierre;
    // Both conditions must hold: result 1, which _guardar gives, and an item in the holder. Any
    // other way of closing returns none.
    if (r != 1 || !*salida)
        co_return std::nullopt;
    std::optional<ItemCatalogo> hecho = *salida;
    co_return hecho;
}

// Reports only the catalogue's refusal or the missing user; the messages under single fields are
// not included.
QString DialogoItemCatalogo::error() const { return _error ? _error->texto() : QString(); }

// The checks are all made before the method returns, so a form with several empty fields shows all
// its messages at once. Passing nullopt to a field that is now right removes its earlier message.
void DialogoItemCatalogo::_guardar() {
    const std::optional<qint64> p = dinero::parsearPesos(_precio->texto());
    const bool sinNombre = _nombre->texto().trimmed().isEmpty();
    const bool sinCategoria = _categoria->valor().trimmed().isEmpty();
    // The smallest price accepted is 1. A text that can't be read as an amount gets the same
    // message as 0.
    const bool sinPrecio = !p || *p < 1;
    _nombre->ponerError(sinNombre ? std::optional<QString>(QStringLiteral("Escribe el nombre del producto."))
                                  : std::nullopt);
    _categoria->ponerError(sinCategoria ? std::optional<QString>(QStringLiteral("Elige una categoría.")) : std::nullopt);
    _precio->ponerError(sinPrecio ? std::optional<QString>(QStringLiteral("Escribe un precio mayor que $0."))
                                  : std::nullopt);
    // The old refusal goes before the early return below, so it never stands beside the new field
    // messages. The pointer is set to null at once because the widget itself is deleted later.
    if (_error) {
        _error->deleteLater();
        _error = nullptr;
        _zonaError->hide();
    }
    // Past this point p holds a value of at least 1, which is what allows *p in the calls below.
    if (sinNombre || sinCategoria || sinPrecio)
        return;
    const std::optional<Usuario>& u = _estado.usuario();
    try {
        // Thrown inside the try on purpose: a missing user is then shown by the same catch as a
        // refusal from the catalogue.
        if (!u)
            throw ErrorPos(QStringLiteral("Solo un administrador puede modificar el catálogo."));
        // If the call throws, _salida is not assigned and the dialog stays open with what was
        // typed. In both calls the category comes before the name; take care to keep that order,
        // as both are texts.
        CatalogoTienda catalogo = CatalogoDeLaTienda::catalogo(_estado.pos());
        *_salida = _item ? catalogo.modificar(*_item, _categoria->valor(), _nombre->texto(), *p, _unidad->unidad(), *u)
                         : catalogo.crear(_categoria->valor(), _nombre->texto(), *p, _unidad->unidad(), *u);
    } catch (const ErrorPos& e) {
        _error = new Aviso(e.mensaje(), TipoAviso::error);
        _error->setObjectName(QStringLiteral("errorItem"));
        _zonaError->layout()->addWidget(_error);
        _zonaError->show();
        return;
    }
    cerrar(1);
}
