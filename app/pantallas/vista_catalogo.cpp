/*
 * Shows the shop's catalogue as a filtered list, lets the user mark items and type a price and a
 * quantity for them, and adds the marked ones to the inventory together. VistaCatalogo holds the
 * marks in _elecciones; a tap reaches _alternar, which changes them and calls refrescar, and
 * refrescar ends in refrescarElegidos, so the list and the side panel follow the same state.
 * FilaElegida writes typed text straight into its Eleccion, and _agregar parses those texts,
 * leaves error messages beside them and asks before it writes. Creating, editing and deleting run
 * as coroutines that end in _recargar when something changed. Since the view can be destroyed
 * while a coroutine waits, a QPointer to it is tested after the wait.
 */
#include "pantallas/vista_catalogo.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/dialogo_item_catalogo.h"
#include "pantallas/inventario_comun.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/iconos.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr Icono kMasCatalogo{0xe145, "add"};
constexpr Icono kAtras{0xe5c4, "arrow_back"};
constexpr Icono kLupaCatalogo{0xe8b6, "search"};
constexpr Icono kLupaTachadaCatalogo{0xea76, "search_off"};
constexpr Icono kCerrarCatalogo{0xe5cd, "close"};
constexpr Icono kDobleCheck{0xe877, "done_all"};
constexpr Icono kCajaMarcada{0xe834, "check_box"};
constexpr Icono kCajaVacia{0xe835, "check_box_outline_blank"};
constexpr Icono kPapeleraCatalogo{0xe92e, "delete_outline"};

// Colour of the one-pixel line paintEvent draws along the bottom of a catalogue row.
const QColor kReglaFilaCatalogo{0xFFE6E9EDu};

// Plain digits with no thousands separator, for counts in captions and for the version number
// inside the list's key.
QString nCatalogo(qsizetype v) { return QString::number(v); }

QToolButton* botonIcono(Icono icono, QColor color, const QString& ayuda, const QString& nombre) {
    QToolButton* b = iconos::boton(icono, color, ayuda);
    b->setObjectName(nombre);
    return b;
}
}  // namespace

// The price starts as editable text made from the catalogue price and stays text until _agregar
// parses it. precio reads the member item, not the moved-from parameter, so item has to be
// declared before precio in the class.
Eleccion::Eleccion(ItemCatalogo i) : item(std::move(i)), precio(dinero::precioEditable(item.precio)) {}

// ----------------------------------------------------------------------------------------------- FilaCatalogo
FilaCatalogo::FilaCatalogo(ItemCatalogo item, bool yaLoTiene, std::function<bool(const QString&)> marcado,
                             std::function<void(const ItemCatalogo&)> alTocar,
                             std::function<void(const ItemCatalogo&)> alModificar,
                             std::function<void(const ItemCatalogo&)> alEliminar, QWidget* padre)
    : QWidget(padre), _item(std::move(item)), _yaLoTiene(yaLoTiene), _marcado(std::move(marcado)),
      _alTocar(std::move(alTocar)) {
    // The item's code makes the object name distinct per row: code 123 gives "item_123".
    setObjectName(QStringLiteral("item_") + _item.codigo);
    setProperty("recorta", true);  // the name: at most two lines, then an ellipsis
    // The hand cursor is left out for an item already in the inventory, because mouseReleaseEvent
    // does not act on a tap there.
    if (!_yaLoTiene)
        setCursor(Qt::PointingHandCursor);
    _icono = new IconoProducto(_item.nombre, _item.categoria, std::nullopt, 48, this);
    if (_yaLoTiene)
        _pildora = Etiqueta::neutra(this);
    _modificar = botonIcono(iconos::lapiz, colores::secundario, QStringLiteral("Modificar"), QStringLiteral("modificar"));
    _modificar->setParent(this);
    _eliminar = botonIcono(kPapeleraCatalogo, colores::peligro, QStringLiteral("Eliminar del catálogo"), QStringLiteral("eliminar"));
    _eliminar->setParent(this);
    // The two button handlers carry their own copy of the item, so what they pass on does not
    // depend on the row's member.
    const ItemCatalogo copia = _item;
    errores::conectar(_modificar, &QToolButton::clicked, this, [alModificar, copia] {
        // Calling an empty std::function throws, so a row built without this callback simply
        // ignores the press.
        if (alModificar)
            alModificar(copia);
    });
    errores::conectar(_eliminar, &QToolButton::clicked, this, [alEliminar, copia] {
        if (alEliminar)
            alEliminar(copia);
    });
    // Comes last because the accessible text depends on _yaLoTiene and _marcado, and the widget
    // must be complete before it is described.
    actualizar();
}

// The row stores no tick of its own: it asks the view by item code each time, so it cannot
// disagree with _elecciones. An item already in the inventory counts as unmarked, and so does a
// row without the callback.
bool FilaCatalogo::marcado() const { return !_yaLoTiene && _marcado && _marcado(_item.codigo); }

// Brings the accessible text and the picture up to date with the current mark. refrescar calls
// this on rows that are already built when just the marks may have changed, which avoids building
// them again. The accessible name is the item, its price per unit and then its state, so a screen
// reader hears the price even on rows that do not paint it.
void FilaCatalogo::actualizar() {
    QString nombre = _item.nombre + QStringLiteral(", ") + dinero::formatearPesos(_item.precio) +
                     QStringLiteral(" por ") + _item.unidad.nombre;
    if (_yaLoTiene)
        nombre += QStringLiteral(", ya está en tu inventario");
    else if (marcado())
        nombre += QStringLiteral(", marcado");
    setAccessibleName(nombre);
    setAccessibleDescription(marcado() ? QStringLiteral("seleccionado") : QString());
    update();
}

namespace {
// The least width of a catalogue row's name beside its price; a narrower row puts the price under the name.
constexpr double kNombreMinimoCatalogo = 160;
}  // namespace

// Shared by the measuring and the painting code; a text changed in one place alone would no longer
// fit the width reserved for it.
QString FilaCatalogo::textoPrecio() const {
    return dinero::formatearPesos(_item.precio) + QStringLiteral(" / ") + _item.unidad.abreviatura;
}

// Decides whether the price leaves the right side of the row and goes under the name. A row with a
// pill answers false, because paintEvent shows no price there. At scale 1 with a price 100 wide, a
// row of 500 leaves 500 - 232 - 126 = 142 for the name, below 160, so the price moves down; a row
// of 600 leaves 242 and keeps it at the side.
bool FilaCatalogo::precioBajoNombre() const {
    if (_pildora)
        return false;
    // Left edge of the text: margin 16, tick column 40, gap 8, picture 48, gap 14, which makes
    // 126. paintEvent repeats this sum and resizeEvent places the picture by its first terms, so
    // the three have to change together.
    const double x = pxf(16 + 40 + 8 + 48 + 14);
    // Where the name would end with the price beside it. The terms are those derechaTexto adds up
    // in its price case; if they differed, the choice would be made for another layout than the
    // one painted.
    const double conPrecio = width() - pxf(24) - pxf(44) * 2 - pxf(8) -
                             cifras::ancho(fuente(16, QFont::DemiBold), textoPrecio()) - pxf(12);
    return conPrecio - x < pxf(kNombreMinimoCatalogo);
}

// Where the name column ends. At scale 1 the margin, two buttons and gap take 24 + 88 + 8 = 120,
// and a last gap of 12 is taken off. With a price 100 wide beside the name the column ends at
// width - 232; with the price underneath, at width - 132.
double FilaCatalogo::derechaTexto() const {
    // Right edge of the name column: everything after it is laid out from the right.
    const double botones = pxf(44) * 2;
    double ancho = pxf(24) + botones + pxf(8);
    // The 12 added here is the same extra width resizeEvent gives the pill.
    if (_pildora)
        ancho += _pildora->sizeHint().width() + px(12);
    else if (!precioBajoNombre())
        ancho += cifras::ancho(fuente(16, QFont::DemiBold), textoPrecio());
    return width() - ancho - pxf(12);
}

// Places the children by hand from the right edge inwards, since the row has no layout. At scale 1
// in a row 800 wide, delete starts at 732, edit at 688, and the pill ends at 680. derechaTexto
// counts the same distances, so a change here needs one there.
void FilaCatalogo::resizeEvent(QResizeEvent*) {
    const int h = height();
    int x = width() - px(24);
    const int b = px(44);
    _eliminar->setGeometry(x - b, (h - b) / 2, b, b);
    x -= b;
    _modificar->setGeometry(x - b, (h - b) / 2, b, b);
    x -= b + px(8);
    if (_pildora) {
        const QSize s = _pildora->sizeHint() + QSize(px(12), 0);
        _pildora->setGeometry(x - s.width(), (h - s.height()) / 2, s.width(), s.height());
    }
    // The picture starts at 64, after the margin, the tick column and a gap; the name begins 14
    // past its end, at 126.
    const int lado = px(48);
    _icono->setGeometry(px(16) + px(40) + px(8), (h - lado) / 2, lado, lado);
}

// Paints the background, tick, name and price; the picture, the pill and the two buttons are child
// widgets that draw themselves.
void FilaCatalogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool m = marcado();
    if (m)
        p.fillRect(rect(), Colores::marcaSuave());
    // Drawn after the marked background, which would otherwise cover it.
    p.fillRect(QRect(0, height() - 1, width(), 1), kReglaFilaCatalogo);
    const double h = height();
    // An item already in the inventory gets no tick box, but the column stays empty so that names
    // line up across rows.
    if (!_yaLoTiene) {
        const double lado = pxf(28);
        // The 28-wide box is centred in the 40-wide tick column, so at scale 1 it starts at 16 + 6
        // = 22.
        iconos::dibujar(p, QRectF(pxf(16) + (pxf(40) - lado) / 2, (h - lado) / 2, lado, lado),
                        m ? kCajaMarcada : kCajaVacia, m ? Colores::marca() : colores::secundario);
    }
    const double x = pxf(16 + 40 + 8 + 48 + 14);
    const double derecha = derechaTexto();
    // In a very narrow row the right edge can fall left of x; the width is then 0 instead of
    // negative.
    const double ancho = std::max(0.0, derecha - x);
    const QFont fn = fuente(16, QFont::DemiBold), fl = fuente(14);
    const QFontMetricsF mn(fn), ml(fl);
    // The name on at most two lines, over the grey line.
    const int lineas = inventario::lineas(_item.nombre, fn, ancho, 2);
    const bool precioAbajo = precioBajoNombre();
    // The second line is as tall as whatever fills it: the name's font when the price goes there,
    // the smaller font for the grey line. The whole block is then centred in the row's height.
    const double alto = lineas * mn.lineSpacing() + (precioAbajo ? mn : ml).lineSpacing();
    double y = (h - alto) / 2;
    p.setPen(colores::texto);
    inventario::dibujarLineas(p, QRectF(x, y, ancho, lineas * mn.lineSpacing()), _item.nombre, fn, lineas,
                               Qt::AlignLeft);
    y += lineas * mn.lineSpacing();
    if (precioAbajo) {
        // A narrow row (a large zoom on a small screen): the price takes the grey line's place under the name,
        // in smaller figures when even the whole width is not enough, and the name keeps its room.
        QFont fp = fuente(16, QFont::DemiBold);
        // Shrinks the figures one pixel at a time until they fit. The floor of 6 makes the loop
        // end even when the width is 0.
        while (fp.pixelSize() > 6 && cifras::ancho(fp, textoPrecio()) > ancho)
            fp.setPixelSize(fp.pixelSize() - 1);
        p.setPen(colores::texto);
        cifras::dibujar(p, QRectF(x, y, ancho, mn.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, textoPrecio(), fp);
        // Leaves out the grey line, whose place the price has taken, and the price at the right,
        // which would repeat it.
        return;
    }
    p.setPen(colores::secundario);
    p.setFont(fl);
    p.drawText(QRectF(x, y, ancho, ml.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
               ml.elidedText(_item.categoria + QStringLiteral(" · se vende por ") + _item.unidad.nombre.toLower(),
                             Qt::ElideRight, ancho));
    // derechaTexto reserved exactly this width. At scale 1 in a row 800 wide with a price 100
    // wide, the name ends at 568, the price runs from 580 to 680, and the edit button starts at
    // 688.
    if (!_pildora) {
        const QString precio = textoPrecio();
        const double ap = cifras::ancho(fuente(16, QFont::DemiBold), precio);
        p.setPen(colores::texto);
        cifras::dibujar(p, QRectF(derecha + pxf(12), 0, ap, h), Qt::AlignLeft | Qt::AlignVCenter, precio,
                        fuente(16, QFont::DemiBold));
    }
}

void FilaCatalogo::mouseReleaseEvent(QMouseEvent* e) {
    // The release has to happen inside the row, so dragging out before letting go cancels the tap.
    // Events not taken here go to the base class, which lets them pass to the parent.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !_yaLoTiene && _alTocar) {
        // The callback refreshes the view, which may drop rows. Local copies of the function and
        // the item keep both alive for the whole call, and no member is read afterwards.
        auto tocar = _alTocar;
        const ItemCatalogo item = _item;
        tocar(item);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

// ------------------------------------------------------------------------------------------------ FilaElegida
FilaElegida::FilaElegida(Eleccion& eleccion, std::function<void()> alQuitar, QWidget* padre)
    : QWidget(padre), _eleccion(eleccion) {
    // The row keeps a reference to an Eleccion that VistaCatalogo owns behind a pointer, so its
    // address holds while other marks come and go. Once that Eleccion is erased the row must go
    // too, which refrescarElegidos sees to.
    setObjectName(QStringLiteral("elegida_") + eleccion.item.codigo);
    const ItemCatalogo& item = eleccion.item;
    auto* columna = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new IconoProducto(item.nombre, item.categoria, std::nullopt, 40));
    // At most two lines; a longer name ends the second with an ellipsis rather than being cut at the row's edge.
    auto* nombre = comunes::textoAcotado(item.nombre, 2);
    estiloTexto(nombre, 16, 600);
    nombre->setToolTip(item.nombre);
    arriba->addWidget(nombre, 1);
    _quitar = botonIcono(kCerrarCatalogo, colores::secundario, QStringLiteral("Quitar ") + item.nombre, QStringLiteral("quitar"));
    // Removing is left to the view: the row cannot erase the Eleccion it refers to, so it just
    // reports the press.
    errores::conectar(_quitar, &QToolButton::clicked, this, [alQuitar] {
        if (alQuitar)
            alQuitar();
    });
    arriba->addWidget(_quitar, 0, Qt::AlignTop);
    columna->addLayout(arriba);

    auto* campos = new QHBoxLayout;
    _precio = new CampoPesos(QStringLiteral("Precio por ") + item.unidad.nombre.toLower());
    _precio->setObjectName(QStringLiteral("precioElegido"));
    // Set before the signal is connected, so filling the field does not write back into the
    // Eleccion.
    _precio->ponerTexto(eleccion.precio);
    // Stores the raw text at each change, valid or not. The choice therefore holds what is on
    // screen without a separate step to collect it, and _agregar judges it later.
    connect(_precio->entrada(), &QLineEdit::textChanged, this, [this] { _eleccion.precio = _precio->texto(); });
    campos->addWidget(_precio, 1, Qt::AlignTop);

    auto* cajaCantidad = new QWidget;
    auto* lc = new QVBoxLayout(cajaCantidad);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(px(4));
    auto* etiqueta = etiquetaEstilada(QStringLiteral("Cuántos tienes"), 16, 400, colores::secundario);
    lc->addWidget(etiqueta);
    _cantidad = new QLineEdit(eleccion.cantidad);
    _cantidad->setObjectName(QStringLiteral("cantidadElegida"));
    _cantidad->setAccessibleName(QStringLiteral("Cuántos tienes"));
    // These hints suit an on-screen keyboard to the unit but do not reject characters from a
    // physical one; the real check is the parsing in _agregar.
    _cantidad->setInputMethodHints(item.unidad.decimales ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // A child of the field itself, outside any layout, which is why its place has to be worked out
    // by hand below.
    auto* sufijo = new QLabel(item.unidad.abreviatura, _cantidad);
    sufijo->setObjectName(QStringLiteral("sufijoCantidad"));
    estiloTexto(sufijo, 16, 400, colores::secundario);
    connect(_cantidad, &QLineEdit::textChanged, this, [this](const QString& t) { _eleccion.cantidad = t; });
    lc->addWidget(_cantidad);
    _errorCantidad = new QLabel;
    _errorCantidad->setObjectName(QStringLiteral("errorCantidad"));
    _errorCantidad->setProperty("estilo", QStringLiteral("error"));
    _errorCantidad->setWordWrap(true);
    _errorCantidad->hide();
    lc->addWidget(_errorCantidad);
    campos->addWidget(cajaCantidad, 1, Qt::AlignTop);
    columna->addLayout(campos);

    alAjustar(this, [this, columna, arriba, campos, sufijo] {
        columna->setContentsMargins(px(20), px(12), px(8), px(12));
        columna->setSpacing(px(10));
        arriba->setSpacing(px(12));
        campos->setSpacing(px(12));
        campos->setContentsMargins(0, 0, px(12), 0);
        _cantidad->setStyleSheet(QStringLiteral("font-size: %1px;").arg(fuente(18).pixelSize()));
        // The label's width is its text plus 4, and the field keeps 6 more than that free at its
        // right. At scale 1 an abbreviation 20 wide gives a label of 24 and a text margin of 30.
        const int ancho = QFontMetrics(fuente(16)).horizontalAdvance(sufijo->text()) + px(4);
        _cantidad->setTextMargins(0, 0, ancho + px(6), 0);
        sufijo->setFixedWidth(ancho);
    });
    // The unit's abbreviation stays at the right end of the quantity field.
    auto colocar = [this, sufijo] {
        // At scale 1 a field 200 wide with a label of 24 puts the label at 164, ending 12 before
        // the field's right edge.
        sufijo->setGeometry(_cantidad->width() - sufijo->width() - px(12), 0, sufijo->width(), _cantidad->height());
    };
    _colocarSufijo = colocar;
    // The label must follow the field's width, and the field's resize events reach this row only
    // through the filter.
    _cantidad->installEventFilter(this);
    // A row built for an Eleccion that already carries errors shows them from the start.
    mostrarErrores();
}

bool FilaElegida::eventFilter(QObject* o, QEvent* e) {
    // The event is not consumed: the field still has to handle its own resize.
    if (o == _cantidad && e->type() == QEvent::Resize && _colocarSufijo)
        _colocarSufijo();
    return QWidget::eventFilter(o, e);
}

// Copies the errors from the Eleccion to the fields. _agregar sets them there first and then calls
// this; an empty error clears the earlier message.
void FilaElegida::mostrarErrores() {
    _precio->ponerError(_eleccion.errorPrecio);
    _errorCantidad->setText(_eleccion.errorCantidad.value_or(QString()));
    _errorCantidad->setVisible(_eleccion.errorCantidad.has_value());
    _cantidad->setProperty("error", _eleccion.errorCantidad.has_value());
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes. Removing and applying the style makes the error look appear or go away.
    _cantidad->style()->unpolish(_cantidad);
    _cantidad->style()->polish(_cantidad);
}

// ----------------------------------------------------------------------------------------------- VistaCatalogo
VistaCatalogo::VistaCatalogo(EstadoApp& estado, std::function<void()> alVolver, std::function<void(int)> alAgregar,
                             QWidget* padre)
    : QWidget(padre), _estado(estado), _alVolver(std::move(alVolver)), _alAgregar(std::move(alAgregar)) {
    setObjectName(QStringLiteral("vistaCatalogo"));
    // Loaded before anything is listed, because refrescar uses these codes to tell which items can
    // still be marked.
    _yaTiene = catalogo::codigosYaAgregados(_estado.pos());
    const std::optional<Rubro> rubro = RubroDeLaTienda::rubro(_estado.pos());

    auto* columna = new QVBoxLayout(this);
    columna->setSpacing(0);
    _nuevo = new QPushButton(QStringLiteral("Nuevo en el catálogo"));
    _nuevo->setObjectName(QStringLiteral("nuevoEnCatalogo"));
    // Focus by Tab alone: a mouse click on the button leaves the cursor in the search field. The
    // other text buttons of this view do the same.
    _nuevo->setFocusPolicy(Qt::TabFocus);
    // No item means create; the same coroutine edits an existing one when a row passes it.
    connect(_nuevo, &QPushButton::clicked, this, [this] { errores::lanzar(_editar(std::nullopt)); });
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
    columna->addWidget(new Encabezado(AyudasDelRubro::nombreCatalogo(rubro),
                                      QStringLiteral("Toca los productos que vendes. A la derecha pones tu precio y "
                                                     "cuántos tienes."),
                                      {_nuevo, _volver}));

    auto* filtros = new QWidget;
    auto* fila = new DisposicionFluida(12, 12, false, filtros);
    _busqueda = new QLineEdit;
    _busqueda->setObjectName(QStringLiteral("busquedaCatalogo"));
    const QString etiqueta =
        QStringLiteral("Buscar en el catálogo (") + AyudasDelRubro::ejemploBusqueda(rubro) + QLatin1Char(')');
    _busqueda->setPlaceholderText(etiqueta);
    _busqueda->setAccessibleName(etiqueta);
    iconos::alInicio(_busqueda, kLupaCatalogo, 20, colores::secundario);
    _borrarBusqueda =
        _busqueda->addAction(iconos::qicon(kCerrarCatalogo, px(20), colores::secundario), QLineEdit::TrailingPosition);
    _borrarBusqueda->setToolTip(QStringLiteral("Borrar búsqueda"));
    _borrarBusqueda->setObjectName(QStringLiteral("borrarBusqueda"));
    _borrarBusqueda->setVisible(false);
    connect(_borrarBusqueda, &QAction::triggered, this, [this] { _busqueda->clear(); });
    errores::conectar(_busqueda, &QLineEdit::textChanged, this, [this] { refrescar(); });
    alAjustar(_busqueda, [this] { _busqueda->setFixedWidth(px(360)); });
    fila->addWidget(_busqueda);
    auto* cajaCombo = new QWidget;
    auto* lc = new QHBoxLayout(cajaCombo);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(etiquetaEstilada(QStringLiteral("Categoría"), 14, 400, colores::secundario));
    _combo = new QComboBox;
    _combo->setObjectName(QStringLiteral("categoriaCatalogo"));
    _combo->setAccessibleName(QStringLiteral("Categoría"));
    // activated comes from the user's choice and not from code, so refilling the box in refrescar
    // does not come back here. Entry 0 is "Todas" and clears the filter; the others carry their
    // category as item data.
    errores::conectar(_combo, &QComboBox::activated, this, [this](int i) {
        _filtroCategoria = i <= 0 ? std::nullopt : std::optional<QString>(_combo->itemData(i).toString());
        refrescar();
    });
    lc->addWidget(_combo);
    alAjustar(cajaCombo, [this, lc] {
        _combo->setFixedWidth(px(280));
        _combo->setMinimumHeight(px(44));
        lc->setSpacing(px(8));
    });
    fila->addWidget(cajaCombo);
    _marcar = new QPushButton;
    _marcar->setObjectName(QStringLiteral("marcarVisibles"));
    _marcar->setProperty("tipo", QStringLiteral("texto"));
    _marcar->setFocusPolicy(Qt::TabFocus);
    iconos::ponerEnBoton(_marcar, kDobleCheck, 20, colores::foco);
    errores::conectar(_marcar, &QPushButton::clicked, this, [this] { _marcarVisibles(_visibles); });
    fila->addWidget(_marcar);
    columna->addWidget(filtros);

    _conteo = etiquetaEstilada(QString(), 16, 400, colores::secundario);
    _conteo->setObjectName(QStringLiteral("conteoCatalogo"));
    columna->addWidget(_conteo);

    auto* contenido = new QHBoxLayout;
    auto* zona = new QWidget;
    // This layout holds either the list or an empty state; refrescar swaps one for the other, so
    // neither is made here.
    _zonaLista = new QVBoxLayout(zona);
    _zonaLista->setContentsMargins(0, 0, 0, 0);
    contenido->addWidget(new Panel(zona, 0), 1);

    // Marked items.
    auto* elegidos = new QWidget;
    auto* ce = new QVBoxLayout(elegidos);
    ce->setContentsMargins(0, 0, 0, 0);
    ce->setSpacing(0);
    auto* cabecera = new QHBoxLayout;
    _tituloElegidos = etiquetaEstilada(QString(), 18, 600);
    _tituloElegidos->setObjectName(QStringLiteral("tituloElegidos"));
    cabecera->addWidget(_tituloElegidos, 1);
    _quitarTodosBoton = new QPushButton(QStringLiteral("Quitar todos"));
    _quitarTodosBoton->setObjectName(QStringLiteral("quitarTodos"));
    _quitarTodosBoton->setProperty("tipo", QStringLiteral("texto"));
    _quitarTodosBoton->setFocusPolicy(Qt::TabFocus);
    errores::conectar(_quitarTodosBoton, &QPushButton::clicked, this, [this] { _quitarTodos(); });
    cabecera->addWidget(_quitarTodosBoton);
    ce->addLayout(cabecera);
    auto* divisor = new QFrame;
    divisor->setProperty("divisor", true);
    divisor->setFixedHeight(1);
    ce->addWidget(divisor);
    _vacioElegidos = new EstadoVacio(iconos::dedoTocando, QStringLiteral("Toca un producto de la lista"),
                                     QStringLiteral("Aparecerá aquí para que pongas tu precio y cuántos tienes."));
    _vacioElegidos->setObjectName(QStringLiteral("vacioElegidos"));
    ce->addWidget(_vacioElegidos, 1);
    auto* desplazable = new QScrollArea;
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's white shows through: a scroll area fills its viewport with the page grey.
    desplazable->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    desplazable->viewport()->setAutoFillBackground(false);
    auto* lista = new QWidget;
    _columnaElegidos = new QVBoxLayout(lista);
    _columnaElegidos->setSpacing(0);
    // The stretch takes the free height, which keeps a few rows together at the top.
    // refrescarElegidos puts it back after laying out the rows.
    _columnaElegidos->addStretch(1);
    desplazable->setWidget(lista);
    lista->setAutoFillBackground(false);  // setWidget turns it on
    _desplazableElegidos = desplazable;
    ce->addWidget(desplazable, 1);
    _pie = new QWidget;
    auto* cp = new QVBoxLayout(_pie);
    cp->addWidget(new Aviso(QStringLiteral("Los precios son de referencia. Cámbialos por los de tu tienda si es necesario."),
                            TipoAviso::info));
    // Made without an action and with a provisional caption; refrescarElegidos supplies both, and
    // may replace the button itself.
    _agregarBoton = new BotonPrincipal(QStringLiteral("Agregar"), {});
    _agregarBoton->setObjectName(QStringLiteral("agregarElegidos"));
    _agregarBoton->ponerIcono(kMasCatalogo);
    _agregarBoton->ponerGrande(true);
    _agregarBoton->ponerAnchoCompleto(true);
    cp->addWidget(_agregarBoton);
    ce->addWidget(_pie);
    auto* panelElegidos = new Panel(elegidos, 0);
    panelElegidos->setObjectName(QStringLiteral("panelElegidos"));
    contenido->addWidget(panelElegidos);
    columna->addLayout(contenido, 1);

    alAjustar(this, [columna, contenido, cabecera, lista, cp, panelElegidos, this] {
        columna->setContentsMargins(px(24), px(24), px(24), px(24));
        contenido->setContentsMargins(0, px(8), 0, 0);
        contenido->setSpacing(px(20));
        cabecera->setContentsMargins(px(20), px(16), px(12), px(8));
        _columnaElegidos->setContentsMargins(0, px(8), 0, px(8));
        cp->setContentsMargins(px(20), px(8), px(20), px(20));
        cp->setSpacing(px(12));
        panelElegidos->setFixedWidth(px(440));
        _conteo->setContentsMargins(0, px(8), 0, 0);
        (void)lista;
    });
    // Has to stay last: it reads and changes the widgets created above, and it makes the first
    // list or empty state.
    refrescar();
}

VistaCatalogo::~VistaCatalogo() = default;

ListaLarga* VistaCatalogo::lista() const { return _lista; }

// The view keeps no catalogue of its own and asks for it when needed, so changes made through the
// dialogs need no copying back.
CatalogoTienda VistaCatalogo::_catalogo() { return CatalogoDeLaTienda::catalogo(_estado.pos()); }

// Compares by item code, which is also how _alternar and _marcarVisibles avoid marking an item
// twice.
bool VistaCatalogo::marcado(const QString& codigo) const {
    return std::any_of(_elecciones.begin(), _elecciones.end(), [&](const auto& e) { return e->item.codigo == codigo; });
}

FilaElegida* VistaCatalogo::filaElegida(const QString& codigo) const {
    auto it = _filasElegidas.find(codigo);
    return it == _filasElegidas.end() ? nullptr : it->second.data();
}

void VistaCatalogo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The search field takes the focus on the first showing; later ones leave it where the user
    // had it.
    if (!_enfocado) {
        _enfocado = true;
        _busqueda->setFocus();
    }
}

void VistaCatalogo::keyPressEvent(QKeyEvent* e) {
    // Escape alone goes back to the inventory. With a modifier it is treated like other keys and
    // passed to the base class.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (_alVolver)
            _alVolver();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Rebuilds what is shown from the search text, the category, the inventory codes and the marks. It
// runs at each keystroke, so it replaces widgets just where their content has changed. _visibles
// is set first, because the counts, the marking button and the row builder below read it.
void VistaCatalogo::refrescar() {
    CatalogoTienda cat = _catalogo();
    const QString textoBusqueda = _busqueda->text();
    _visibles = cat.buscar(_filtroCategoria, textoBusqueda);
    const qsizetype total = _visibles.size();
    // Counts the visible items not yet in the inventory, marked or not. With 12 visible and 5 of
    // them in the inventory, k is 7: the button offers to mark 7 and the count line reports the
    // other 5.
    const qsizetype k = std::count_if(_visibles.begin(), _visibles.end(),
                                      [this](const ItemCatalogo& i) { return !_yaTiene.contains(i.codigo); });
    _borrarBusqueda->setVisible(!textoBusqueda.isEmpty());

    const QStringList categorias = cat.categorias();
    // Refills the box when the categories changed or its selection no longer matches the filter.
    // Entry 0 is "Todas", so a category at index 2 sits at entry 3, and one that is not found
    // gives -1 + 1 = 0.
    if (categorias != _comboCategorias || _combo->count() == 0 ||
        _combo->currentIndex() != (_filtroCategoria ? categorias.indexOf(*_filtroCategoria) + 1 : 0)) {
        _comboCategorias = categorias;
        // Keeps the box silent while it is cleared and refilled; the blocker is released at the
        // end of this block.
        QSignalBlocker b(_combo);
        _combo->clear();
        _combo->addItem(QStringLiteral("Todas"));
        for (const QString& c : categorias)
            _combo->addItem(c, c);
        _combo->setCurrentIndex(_filtroCategoria ? categorias.indexOf(*_filtroCategoria) + 1 : 0);
    }
    // A search of blanks alone does not count as a filter here, although it does show the clear
    // icon.
    const bool filtrado = _filtroCategoria.has_value() || !textoBusqueda.trimmed().isEmpty();
    _marcar->setVisible(k > 0 && filtrado);
    _marcar->setText(QStringLiteral("Marcar los ") + nCatalogo(k) + QStringLiteral(" de la lista"));

    QString conteo = nCatalogo(total) + QLatin1Char(' ') + (total == 1 ? QStringLiteral("producto") : QStringLiteral("productos")) +
                     QStringLiteral(" en el catálogo");
    if (total - k >= 1)
        conteo += QStringLiteral(" · ") + nCatalogo(total - k) + QStringLiteral(" ya están en tu inventario");
    _conteo->setText(conteo);

    // The list, or why there is none.
    const bool catalogoVacio = cat.items().isEmpty();
    if (catalogoVacio || _visibles.isEmpty()) {
        // This may run from a handler of a row inside the list, so the list is hidden at once and
        // deleted later from the event loop. Clearing the key goes with it: the next list has to
        // start afresh.
        if (_lista) {
            _zonaLista->removeWidget(_lista);
            _lista->hide();
            _lista->deleteLater();
            _lista = nullptr;
            _claveLista.clear();
        }
        const QString clave = catalogoVacio ? QStringLiteral("vacio") : QStringLiteral("nada");
        // The empty state is replaced when its reason changes, not at each further letter of a
        // search that finds nothing.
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
        // Two keys decide how much to redo. Searching "arroz" under "Granos" at version 3 gives
        // "arroz|Granos" and "arroz|Granos|3". A different filter makes a new list, a different
        // version or count rebuilds the rows in the same list, and otherwise the built rows just
        // refresh their marks.
        const QString clave = textoBusqueda + QLatin1Char('|') + _filtroCategoria.value_or(QString());
        const QString claveCompleta = clave + QLatin1Char('|') + nCatalogo(_version);
        if (!_lista || _claveLista.section(QLatin1Char('|'), 0, 1) != clave) {
            if (_lista) {
                _zonaLista->removeWidget(_lista);
                _lista->hide();
                _lista->deleteLater();
            }
            // The builder and the rows' callbacks outlive this call, so they hold a guarded
            // pointer and test it instead of keeping a bare this.
            QPointer<VistaCatalogo> yo(this);
            _lista = new ListaLarga(static_cast<int>(total), 76, [yo](int i) -> QWidget* {
                // Rows are built by index from _visibles as it stands at that moment. An index
                // past its end yields a blank widget instead of an invalid read.
                if (!yo || i >= yo->_visibles.size())
                    return new QWidget;
                const ItemCatalogo& item = yo->_visibles[i];
                return new FilaCatalogo(
                    item, yo->_yaTiene.contains(item.codigo),
                    [yo](const QString& c) { return yo && yo->marcado(c); },
                    [yo](const ItemCatalogo& it) {
                        if (yo)
                            yo->_alternar(it);
                    },
                    [yo](const ItemCatalogo& it) {
                        if (yo)
                            errores::lanzar(yo->_editar(it));
                    },
                    [yo](const ItemCatalogo& it) {
                        if (yo)
                            errores::lanzar(yo->_eliminar(it));
                    });
            });
            _lista->setObjectName(QStringLiteral("listaCatalogo"));
            _zonaLista->addWidget(_lista);
        } else if (_claveLista != claveCompleta || _lista->cantidad() != total) {
            // The count is updated before rebuilding, so that the list asks for rows matching the
            // new _visibles.
            _lista->ponerCantidad(static_cast<int>(total));
            _lista->reconstruir();
        } else {
            // Goes through just the rows that exist; one built later asks for its mark when it is
            // made.
            for (int i : _lista->filasConstruidas())
                if (auto* f = qobject_cast<FilaCatalogo*>(_lista->fila(i)))
                    f->actualizar();
        }
        // Stored in all three cases, so the next call compares against what is now on screen.
        _claveLista = claveCompleta;
    }
    // The panel of marked items depends on the same state, so callers of refrescar need not update
    // it themselves.
    refrescarElegidos();
}

// Matches the right-hand panel to _elecciones: drops rows whose choice is gone, lays the rest out
// again, then sets the button. _agregar calls it alone when just the button's state changes, which
// leaves the catalogue list untouched.
void VistaCatalogo::refrescarElegidos() {
    const auto marcados = _elecciones.size();
    _tituloElegidos->setText(marcados == 0 ? QStringLiteral("Para agregar")
                                           : QStringLiteral("Para agregar (") + nCatalogo(marcados) + QLatin1Char(')'));
    _quitarTodosBoton->setVisible(marcados > 0);
    _vacioElegidos->setVisible(marcados == 0);
    _desplazableElegidos->setVisible(marcados > 0);
    _pie->setVisible(marcados > 0);
    // Rows by item code: kept while their item stays marked, so typed values and focus survive.
    for (auto it = _filasElegidas.begin(); it != _filasElegidas.end();) {
        const bool sigue = std::any_of(_elecciones.begin(), _elecciones.end(),
                                       [&](const auto& e) { return e->item.codigo == it->first; });
        // The code alone is not enough: _recargar puts a new Eleccion under the same code, while
        // the old row refers to the old object. The row's "eleccion" property holds the address it
        // was built with, and that has to match as well.
        const bool misma = sigue && it->second &&
                           std::any_of(_elecciones.begin(), _elecciones.end(), [&](const auto& e) {
                               return e->item.codigo == it->first && it->second->property("eleccion").value<void*>() == e.get();
                           });
        if (!misma) {
            if (it->second) {
                _columnaElegidos->removeWidget(it->second);
                it->second->hide();
                it->second->deleteLater();
            }
            // erase returns the next entry, so the iterator advances here in one branch and by ++
            // in the other.
            it = _filasElegidas.erase(it);
        } else {
            ++it;
        }
    }
    // Lay the rows out in marking order, dividers between them.
    while (_columnaElegidos->count() > 0) {
        // Taking an item out of a layout leaves its widget alive, so the rows keep their text and
        // focus. Dividers are recognised by their property and deleted; the stretch has no widget.
        QLayoutItem* item = _columnaElegidos->takeAt(0);
        if (item->widget() && item->widget()->property("divisorElegidos").toBool())
            item->widget()->deleteLater();
        delete item;
    }
    bool primero = true;
    for (const auto& e : _elecciones) {
        // A divider goes before each row but the first, so 3 rows get 2.
        if (!primero) {
            auto* marco = new QWidget;
            marco->setProperty("divisorElegidos", true);
            auto* l = new QHBoxLayout(marco);
            l->setContentsMargins(px(20), 0, px(20), 0);
            auto* d = new QFrame;
            d->setProperty("divisor", true);
            d->setFixedHeight(1);
            l->addWidget(d);
            _columnaElegidos->addWidget(marco);
        }
        primero = false;
        // Indexing creates an empty entry for a newly marked code, and the test below then builds
        // its row.
        auto& fila = _filasElegidas[e->item.codigo];
        if (!fila) {
            // The callback keeps the code instead of the Eleccion and looks it up when pressed, so
            // it holds no pointer to an object that may have been replaced.
            const QString codigo = e->item.codigo;
            QPointer<VistaCatalogo> yo(this);
            fila = new FilaElegida(*e, [yo, codigo] {
                if (!yo)
                    return;
                for (const auto& el : yo->_elecciones)
                    if (el->item.codigo == codigo) {
                        // A copy, because _alternar erases the Eleccion this item lives in.
                        const ItemCatalogo item = el->item;
                        yo->_alternar(item);
                        // Must leave at once: _alternar has changed the container this loop is
                        // walking through.
                        return;
                    }
            });
            // Records which Eleccion the row refers to, for the address check at the next refresh.
            fila->setProperty("eleccion", QVariant::fromValue<void*>(e.get()));
        }
        _columnaElegidos->addWidget(fila);
        fila->show();
    }
    _columnaElegidos->addStretch(1);
    const QString textoBoton = _agregando     ? QStringLiteral("Agregando…")
                               : marcados == 1 ? QStringLiteral("Agregar 1 producto")
                                               : QStringLiteral("Agregar ") + nCatalogo(marcados) + QStringLiteral(" productos");
    if (_agregarBoton->texto() != textoBoton) {
        // The main button's caption is fixed when it is made: a new one takes its place.
        auto* nuevo = new BotonPrincipal(textoBoton, {});
        nuevo->setObjectName(QStringLiteral("agregarElegidos"));
        nuevo->ponerIcono(kMasCatalogo);
        nuevo->ponerGrande(true);
        nuevo->ponerAnchoCompleto(true);
        // replaceWidget hands back the old layout item, which the caller owns, hence the delete;
        // the button inside it is removed separately. Its deletion is put off because pressing it
        // may be what led here.
        delete _pie->layout()->replaceWidget(_agregarBoton, nuevo);
        _agregarBoton->hide();
        _agregarBoton->deleteLater();
        _agregarBoton = nuevo;
    }
    // Set on each pass, since a replacement button starts without an action. While adding is under
    // way the action is empty and a press does nothing.
    _agregarBoton->ponerAlPresionar(_agregando ? std::function<void()>()
                                               : std::function<void()>([this] { errores::lanzar(_agregar()); }));
}

// Marks an unmarked item or unmarks a marked one. Unmarking destroys the Eleccion along with its
// typed price and quantity, so marking again starts from the catalogue price. New marks go to the
// end, which gives the panel its order.
void VistaCatalogo::_alternar(const ItemCatalogo& item) {
    if (_yaTiene.contains(item.codigo))
        return;
    auto it = std::find_if(_elecciones.begin(), _elecciones.end(),
                           [&](const auto& e) { return e->item.codigo == item.codigo; });
    if (it != _elecciones.end())
        _elecciones.erase(it);
    else
        _elecciones.push_back(std::make_unique<Eleccion>(item));
    refrescar();
}

void VistaCatalogo::_marcarVisibles(const QList<ItemCatalogo>& items) {
    // The caller passes _visibles itself, a member that refrescar replaces, so the loop works on
    // its own copy.
    const QList<ItemCatalogo> copia = items;
    for (const ItemCatalogo& i : copia)
        if (!_yaTiene.contains(i.codigo) && !marcado(i.codigo))
            _elecciones.push_back(std::make_unique<Eleccion>(i));
    // One refresh after the loop, not one per item. Items that were already marked were skipped,
    // so their typed values remain.
    refrescar();
}

void VistaCatalogo::_quitarTodos() {
    _elecciones.clear();
    refrescar();
}

// Works in three steps: check the marked items, ask for confirmation, write. Nothing reaches the
// inventory if a field is wrong or the question is declined.
QCoro::Task<void> VistaCatalogo::_agregar() {
    // Stops a second run while one is writing, and an empty one.
    if (_agregando || _elecciones.empty())
        co_return;
    QPointer<VistaCatalogo> yo(this);
    // Takes copies of the items and the parsed numbers, so typing or unmarking after this point
    // does not change what is confirmed.
    QList<EleccionCatalogo> picks;
    bool conError = false;
    for (const auto& e : _elecciones) {
        const std::optional<qint64> p = dinero::parsearPesos(e->precio);
        // A quantity left blank counts as 0; the price has no such default and must be at least 1.
        QString textoCantidad = e->cantidad.trimmed();
        if (textoCantidad.isEmpty())
            textoCantidad = QStringLiteral("0");
        const std::optional<qint64> q = dinero::parsearCantidad(textoCantidad, e->item.unidad, true);
        e->errorPrecio = !p || *p < 1 ? std::optional<QString>(QStringLiteral("Escribe un precio mayor que 0"))
                                      : std::nullopt;
        // Clears the error of an earlier attempt, so a corrected field loses its red mark.
        e->errorCantidad = std::nullopt;
        if (!q)
            e->errorCantidad = e->item.unidad.decimales ? QStringLiteral("Número no válido (ej.: 2,5)")
                                                        : QStringLiteral("Solo números enteros");
        // The loop goes on after a mistake, so one press reveals the errors of all the marked
        // items.
        if (e->errorPrecio || e->errorCantidad)
            conError = true;
        else
            picks << EleccionCatalogo{e->item, *p, *q};
    }
    for (const auto& [codigo, fila] : _filasElegidas)
        if (fila)
            fila->mostrarErrores();
    if (conError) {
        comunes::mostrarMensaje(this, QStringLiteral("Revisa los productos marcados en rojo."), true);
        co_return;
    }
    const QString titulo = picks.size() == 1 ? QStringLiteral("Agregar 1 producto")
                                             : QStringLiteral("Agregar ") + nCatalogo(picks.size()) + QStringLiteral(" productos");
    auto pregunta = comunes::confirmar(this, QStringLiteral("Agregar"),
                                       QStringLiteral("Se agregarán a tu inventario con el precio y la cantidad que "
                                                      "escribiste. Después puedes cambiarlos en Inventario."),
                                       titulo);
    const bool si = co_await pregunta;
    // The view may have been closed while the question was open. yo is then null, and no member
    // may be touched from here on.
    if (!si || !yo)
        co_return;
    // Set before the refresh, which reads it to show "Agregando…" and to take the button's action
    // away.
    _agregando = true;
    refrescarElegidos();
    EstadoApp& estado = AlcanceApp::leer(_estado);
    try {
        // With no user there is nobody to pass on below. The throw leads to the handler that shows
        // the message and puts the button back.
        if (!estado.usuario())
            throw ErrorPos(QStringLiteral("Solo un administrador puede agregar productos."));
        const int agregados = catalogo::agregarDesdeCatalogo(estado.pos(), picks, *estado.usuario());
        // The state is reset and the callback copied before the call, because the callback may
        // close this view. The coroutine then ends without reading a member again.
        _agregando = false;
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
    // Reached after a failure. The marks and typed values are still in place, so the user can
    // correct them and press again.
    if (yo) {
        _agregando = false;
        refrescarElegidos();
    }
}

// The item comes by value: the coroutine outlives the call that started it, and a reference could
// dangle once it is suspended.
QCoro::Task<void> VistaCatalogo::_editar(std::optional<ItemCatalogo> item) {
    QPointer<VistaCatalogo> yo(this);
    // Read before the item is moved into the dialog. When creating, the category being filtered
    // goes along with it.
    const bool creando = !item.has_value();
    auto dialogo = DialogoItemCatalogo::abrir(this, AlcanceApp::leer(_estado), std::move(item),
                                               creando ? _filtroCategoria : std::nullopt);
    const std::optional<ItemCatalogo> hecho = co_await dialogo;
    // Without a returned item there is nothing to reload or announce.
    if (!hecho || !yo)
        co_return;
    _recargar(hecho, std::nullopt);
    comunes::mostrarMensaje(this, creando ? QStringLiteral("«") + hecho->nombre + QStringLiteral("» agregado al catálogo.")
                                          : QStringLiteral("Cambios guardados en el catálogo."));
}

// Asks first, then deletes the item from the catalogue and drops its mark. The item is a value
// because its name and code are needed after the wait, when the row that sent it may be gone.
QCoro::Task<void> VistaCatalogo::_eliminar(ItemCatalogo item) {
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
        // Without a user the deletion ends here, with no message.
        if (!estado.usuario())
            co_return;
        _catalogo().eliminar(item.codigo, *estado.usuario());
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    _recargar(std::nullopt, item.codigo);
    comunes::mostrarMensaje(this, QStringLiteral("«") + item.nombre + QStringLiteral("» eliminado del catálogo."));
}

// Brings the view up to date after a catalogue change: cambiado is an item created or edited,
// quitar the code of one deleted. Both may be empty on their own.
void VistaCatalogo::_recargar(std::optional<ItemCatalogo> cambiado, std::optional<QString> quitar) {
    // Unmarks a code and tells whether it was marked, which lets the edit case below restore a
    // mark without creating one.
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
    // An edited item that was marked gets a new Eleccion, so the panel shows its new name and
    // price. The typed price and quantity are lost, and the item moves to the end of the order.
    if (cambiado && soltar(cambiado->codigo))
        _elecciones.push_back(std::make_unique<Eleccion>(*cambiado));
    _yaTiene = catalogo::codigosYaAgregados(_estado.pos());
    // A change can remove the last item of the filtered category. The filter is then dropped,
    // since the box would have no entry for it.
    if (_filtroCategoria && !_catalogo().categorias().contains(*_filtroCategoria))
        _filtroCategoria.reset();
    // An edit can leave the filter and the count as they were, and refrescar would then keep rows
    // holding the old item. A higher version turns "arroz||3" into "arroz||4" and forces the rows
    // to be rebuilt.
    ++_version;
    refrescar();
}
