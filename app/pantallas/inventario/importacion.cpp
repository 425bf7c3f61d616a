/*
 * Builds the widgets that preview a spreadsheet import: VistaImportacion stacks a header with the
 * actions, the notices, a status and a filtered table over an already analysed result, and hands
 * each decision back through callbacks instead of writing anything itself. The result is constant
 * for the life of the view, and the table works with pointers into its rows. Choosing a filter
 * collects the matching rows and replaces the whole Tabla, which in turn makes a FilaVista per row
 * as it is needed. FilaVista copies what it shows into labels and Cambio cells while it is
 * constructed. The header has to be built before ponerLeyendo runs, and the chips and table zone
 * before mostrarFiltro.
 */
#include "pantallas/inventario/importacion.h"

#include "dinero.h"
#include "escala.h"
#include "tema.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"
#include "widgets/lista_larga.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr Icono kListaCheck{0xe6b1, "checklist"};
constexpr Icono kFiltroTachado{0xeb57, "filter_list_off"};
constexpr Icono kFlecha{0xe5c8, "arrow_forward"};

// Column widths of the table, in logical pixels (the product column takes the rest).
constexpr double kFila = 60, kResultado = 140, kCodigo = 110, kUnidad = 80, kPrecio = 190, kStock = 190;
constexpr double kLado = 16;  // inner spacing at both sides of the header and the rows

const QColor kFondoError{0xFFFFF8F7u};
const QColor kRegla{0xFFE6E9EDu};

// Header and row cells both take their width from here with the same constants, which keeps the
// columns lined up. px() is called inside the callback so that the width follows the scale in
// force each time alAjustar runs it.
void anchoFijo(QWidget* w, double ancho) {
    alAjustar(w, [w, ancho] { w->setFixedWidth(px(ancho)); });
}

// A unit as people read it: built-in units with their abbreviation, custom ones by name.
QString nombreUnidad(const Unidad& u) {
    // A built-in unit named "Kilo" with abbreviation "kg" reads "Kilo (kg)"; a custom unit named
    // "Bandeja" reads just "Bandeja".
    return u.integrada() ? u.nombre + QStringLiteral(" (") + u.abreviatura + QLatin1Char(')') : u.nombre;
}

// The unit given by the file wins over the one the stored product has. A row with neither gives
// nullopt, which the unit column shows as a dash.
std::optional<Unidad> unidadDe(const FilaImportacion& f) {
    if (f.unidad)
        return f.unidad;
    if (f.existente)
        return f.existente->unidad;
    return std::nullopt;
}

// Without a unit the quantity still gets a text, through the formatter that needs none, so rows
// lacking a unit can be previewed too.
QString cantidad(qint64 milesimas, const std::optional<Unidad>& u) {
    return u ? dinero::formatearCantidadUnidad(milesimas, *u) : dinero::formatearCantidad(milesimas);
}

// QString::number ignores the locale, so 1234 gets no thousands separator. The same text is used
// in object names such as filaVista_1234.
QString n(qsizetype v) { return QString::number(v); }

// A notice of the preview, named for the tests, under what is already in the column.
void avisoImportacion(QVBoxLayout* columna, const QString& t, TipoAviso tipo, const QString& nombre) {
    auto* a = new Aviso(t, tipo);
    a->setObjectName(nombre);
    columna->addWidget(a);
}
}  // namespace

// --------------------------------------------------------------------------------------------------- Cambio
Cambio::Cambio(std::optional<QString> antes, std::optional<QString> despues, QWidget* padre)
    : QWidget(padre), _antes(std::move(antes)), _despues(std::move(despues)) {
    // The height comes from sizeHint and the width takes whatever the cell offers, so the
    // right-aligned value reaches the edge of the column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The values are painted, not held in labels, so the accessible name is the only text a screen
    // reader can get from this widget.
    if (muestraAntes())
        setAccessibleName(QStringLiteral("Cambia de ") + *_antes + QStringLiteral(" a ") + *_despues);
    else
        setAccessibleName(_despues.value_or(QStringLiteral("—")));
    // sizeHint depends on the scaled font, so the layout has to ask for it again when the scale
    // changes.
    alAjustar(this, [this] { updateGeometry(); });
}

// The old value counts only when both sides exist and differ as formatted text: "$ 500" against "$
// 500" is drawn once, and a missing new value is drawn as a lone dash even if there was an old
// one.
bool Cambio::muestraAntes() const { return _antes && _despues && *_antes != *_despues; }

// The minimum width below is 0, so a narrow column may squeeze the widget under these 120 pixels;
// paintEvent then shrinks the text to fit.
QSize Cambio::sizeHint() const { return QSize(px(120), QFontMetrics(fuente(16, QFont::DemiBold)).height()); }
QSize Cambio::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

// Works from the right edge to the left: new value in bold, arrow, old value in grey. The full
// width is measured first to get one shrink factor for fonts, gaps and arrow. At scale 1, values
// 90 and 82 wide add up to 90 + 82 + 2 * 6 + 16 = 200; in a widget 160 wide the factor is 0.8.
void Cambio::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont fuerte = fuente(16, QFont::DemiBold);
    QFont gris = fuente(16);
    const QString nuevo = _despues.value_or(QStringLiteral("—"));
    const double espacio = pxf(6), flecha = pxf(16);
    double total = cifras::ancho(fuerte, nuevo);
    if (muestraAntes())
        total += cifras::ancho(gris, *_antes) + espacio * 2 + flecha;
    // Scaled down to fit the column, never up.
    const double factor = total > width() && total > 0 ? width() / total : 1.0;
    // Pixel sizes are whole numbers and are cut, not rounded, so that the text does not outgrow
    // its share: 16 * 0.8 = 12.8 becomes 12. The floor of 6 keeps the size valid even when the
    // widget has no width yet, as Qt rejects sizes of 0 or less.
    if (factor < 1.0) {
        fuerte.setPixelSize(std::max(6, int(fuerte.pixelSize() * factor)));
        gris.setPixelSize(std::max(6, int(gris.pixelSize() * factor)));
    }
    // From here on x is the right edge of the next piece to draw. The text widths are measured
    // again because the fonts may just have shrunk.
    double x = width();
    const double anchoNuevo = cifras::ancho(fuerte, nuevo);
    p.setPen(colores::texto);
    cifras::dibujar(p, QRectF(x - anchoNuevo, 0, anchoNuevo, height()), Qt::AlignRight | Qt::AlignVCenter, nuevo,
                    fuerte);
    if (!muestraAntes())
        return;
    x -= anchoNuevo + espacio * factor;
    const double lado = flecha * factor;
    iconos::dibujar(p, QRectF(x - lado, (height() - lado) / 2, lado, lado), kFlecha, colores::secundario);
    x -= lado + espacio * factor;
    const double anchoAntes = cifras::ancho(gris, *_antes);
    p.setPen(colores::secundario);
    cifras::dibujar(p, QRectF(x - anchoAntes, 0, anchoAntes, height()), Qt::AlignRight | Qt::AlignVCenter, *_antes,
                    gris);
}

// ------------------------------------------------------------------------------------------------ FilaVista
FilaVista::FilaVista(const FilaImportacion& f, QWidget* padre) : QWidget(padre), _error(f.tipo() == TipoFila::error) {
    // The name carries the row number the file gave, not the position in the table, so a row is
    // found under the same name whichever filter is active.
    setObjectName(QStringLiteral("filaVista_") + n(f.fila));
    auto* columna = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(0);
    columna->addLayout(fila);

    auto* numero = etiquetaEstilada(n(f.fila), 15, 400, colores::secundario);
    anchoFijo(numero, kFila);
    fila->addWidget(numero);

    // The last branch takes the remaining type, error, in agreement with _error, which decides the
    // background and the message line.
    Etiqueta* tipo = f.tipo() == TipoFila::nuevo        ? Etiqueta::ok()
                     : f.tipo() == TipoFila::actualizar ? Etiqueta::info()
                                                        : Etiqueta::error();
    tipo->setObjectName(QStringLiteral("resultado"));
    // The tag sits in a cell of its own: the cell takes the fixed column width while the stretch
    // leaves the tag at its natural size on the left.
    auto* celdaTipo = new QWidget;
    auto* lt = new QHBoxLayout(celdaTipo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(tipo);
    lt->addStretch(1);
    anchoFijo(celdaTipo, kResultado);
    fila->addWidget(celdaTipo);

    auto* codigo = etiquetaEstilada(f.codigo.isEmpty() ? QStringLiteral("—") : f.codigo, 15, 400);
    codigo->setObjectName(QStringLiteral("codigo"));
    anchoFijo(codigo, kCodigo);
    fila->addWidget(codigo);

    auto* celdaNombre = new QWidget;
    auto* ln = new QVBoxLayout(celdaNombre);
    ln->setContentsMargins(0, 0, px(12), 0);
    ln->setSpacing(0);
    auto* nombre = etiquetaEstilada(f.nombre.isEmpty() ? QStringLiteral("—") : f.nombre, 16, 600);
    nombre->setObjectName(QStringLiteral("nombre"));
    nombre->setWordWrap(true);
    ln->addWidget(nombre);
    // The former name appears only when the row matches a stored product and really renames it. An
    // empty name in the file is no rename, so it shows a dash with nothing under it.
    if (f.existente && !f.nombre.isEmpty() && f.existente->nombre != f.nombre) {
        auto* antes = etiquetaEstilada(QStringLiteral("Antes: ") + f.existente->nombre, 13, 400, colores::secundario);
        antes->setObjectName(QStringLiteral("nombreAntes"));
        ln->addWidget(antes);
    }
    // With the Ignored policy a long name cannot ask for more width and push the fixed columns out
    // of line with the header; it takes what is left and wraps.
    celdaNombre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fila->addWidget(celdaNombre, 1);

    const std::optional<Unidad> u = unidadDe(f);
    // At most two lines; a longer unit ends the second with an ellipsis.
    auto* unidad = comunes::textoAcotado(u ? nombreUnidad(*u) : QStringLiteral("—"), 2);
    estiloTexto(unidad, 15, 400);
    unidad->setObjectName(QStringLiteral("unidad"));
    unidad->setToolTip(unidad->text());
    anchoFijo(unidad, kUnidad);
    fila->addWidget(unidad);

    auto* celdaPrecio = new QWidget;
    auto* lp = new QVBoxLayout(celdaPrecio);
    lp->setContentsMargins(px(8), 0, 0, 0);
    lp->setSpacing(0);
    // The stored price is the "before" and the file's price the "after". A new product has no
    // before, so its price stands alone; a row without a price shows a dash. For a product at
    // 5000, a file price of 5500 draws both with the arrow, while 5000 draws one.
    auto* precio = new Cambio(f.existente ? std::optional(dinero::formatearPesos(f.existente->precio)) : std::nullopt,
                               f.precio ? std::optional(dinero::formatearPesos(*f.precio)) : std::nullopt);
    precio->setObjectName(QStringLiteral("precio"));
    lp->addWidget(precio);
    // The purchase cost is shown without comparing it with a former one, and takes no line when
    // the file gives none.
    if (f.costo) {
        auto* compra = etiquetaEstilada(QStringLiteral("Compra: ") + dinero::formatearPesos(*f.costo), 13, 400, colores::secundario);
        compra->setObjectName(QStringLiteral("compra"));
        compra->setAlignment(Qt::AlignRight);
        lp->addWidget(compra);
    }
    anchoFijo(celdaPrecio, kPrecio);
    fila->addWidget(celdaPrecio);

    QWidget* stock;
    // When the row keeps its stock there is no change to draw, so a grey label states the quantity
    // that stays, 0 for a product that does not exist yet.
    if (f.conservaStock) {
        auto* l = etiquetaEstilada(cantidad(f.existente ? f.existente->stockMilesimas : 0, u) + QStringLiteral(" (se mantiene)"),
                        15, 400, colores::secundario);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        stock = l;
    } else {
        // Both quantities are formatted with the same unit, so a row that changes only the unit
        // does not look like a change of stock.
        stock = new Cambio(f.existente ? std::optional(cantidad(f.existente->stockMilesimas, u)) : std::nullopt,
                            f.stockMilesimas ? std::optional(cantidad(*f.stockMilesimas, u)) : std::nullopt);
    }
    // Set after the branch so that the cell has one name whether it holds a label or a Cambio.
    stock->setObjectName(QStringLiteral("stock"));
    auto* celdaStock = new QWidget;
    auto* ls = new QHBoxLayout(celdaStock);
    ls->setContentsMargins(px(8), 0, 0, 0);
    ls->addWidget(stock);
    anchoFijo(celdaStock, kStock);
    fila->addWidget(celdaStock);

    // The message goes on a second line under the cells, indented by the width of the row number
    // column so that it starts below the result tag.
    if (_error) {
        auto* lineaError = new QHBoxLayout;
        lineaError->setContentsMargins(px(kFila), 0, 0, 0);
        lineaError->setSpacing(px(6));
        lineaError->addWidget(new VistaIcono(iconos::error, 18, colores::peligro), 0, Qt::AlignTop);
        auto* mensaje = etiquetaEstilada(f.mensajeError(), 15, 600, colores::peligro);
        mensaje->setObjectName(QStringLiteral("mensajeError"));
        mensaje->setWordWrap(true);
        lineaError->addWidget(mensaje, 1);
        columna->addLayout(lineaError);
    }
    // Error rows get more air above and below, 12 against 4, to set their two lines apart from the
    // neighbours. The 56 is a minimum, so wrapped names or messages can still make the row taller.
    alAjustar(this, [this, columna] {
        const int v = px(_error ? 12 : 4);
        columna->setContentsMargins(px(kLado), v, px(kLado), v);
        columna->setSpacing(px(6));
        setMinimumHeight(px(56));
    });
}

// The rule goes on the row's own last pixel line and after the fill, otherwise the background of
// an error row would cover it. Other rows paint no background and let the one behind show.
void FilaVista::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_error)
        p.fillRect(rect(), kFondoError);
    p.fillRect(QRect(0, height() - 1, width(), 1), kRegla);
}

// ----------------------------------------------------------------------------------------------------- Tabla
namespace {
// The titles of the table, placed outside the scrolled part so that they stay in view. It uses the
// same column widths and side margin as FilaVista, and the product title, the one without a width,
// gets the stretch just as the product cell does; a change of columns has to be made in both
// classes.
class CabeceraTabla : public QWidget {
public:
    CabeceraTabla() {
        auto* fila = new QHBoxLayout(this);
        fila->setSpacing(0);
        auto titulo = [&](const QString& t, std::optional<double> ancho, bool derecha) {
            auto* l = etiquetaEstilada(t, 15, 700);
            if (derecha)
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (ancho)
                anchoFijo(l, *ancho);
            fila->addWidget(l, ancho ? 0 : 1);
        };
        titulo(QStringLiteral("Fila"), kFila, false);
        titulo(QStringLiteral("Resultado"), kResultado, false);
        titulo(QStringLiteral("Código"), kCodigo, false);
        titulo(QStringLiteral("Producto"), std::nullopt, false);
        titulo(QStringLiteral("Unidad"), kUnidad, false);
        titulo(QStringLiteral("Precio"), kPrecio, true);
        titulo(QStringLiteral("Stock"), kStock, true);
        alAjustar(this, [fila] { fila->setContentsMargins(px(kLado), px(12), px(kLado), px(12)); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), colores::neutro);
        p.fillRect(QRect(0, height() - 1, width(), 1), colores::borde);
    }
};
}  // namespace

// Takes pointers, not copies, so the rows must outlive the table. One error row among those given
// decides how the whole table is built: none gives a ListaLarga with a uniform row height, any
// gives a scroll area whose rows have their own heights and are added by completar().
Tabla::Tabla(std::vector<const FilaImportacion*> filas, QWidget* padre) : QWidget(padre), _filas(std::move(filas)) {
    setObjectName(QStringLiteral("tablaImportacion"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(new CabeceraTabla);
    const bool conErrores =
        std::any_of(_filas.begin(), _filas.end(), [](const FilaImportacion* f) { return f->tipo() == TipoFila::error; });
    if (!conErrores) {
        // Rows of one height: the long list builds only the visible ones.
        auto* filasTabla = &_filas;
        // The factory runs later, as rows come into view, so it reads the member _filas and not
        // the constructor's parameter, which has been moved from. _filas must keep its contents
        // and order after this point.
        _lista = new ListaLarga(static_cast<int>(_filas.size()), 76,
                                [filasTabla](int i) -> QWidget* { return new FilaVista(*(*filasTabla)[i]); });
        columna->addWidget(_lista, 1);
        return;
    }
    // Error rows take the height their messages need: a plain list that builds rows as it is scrolled to them.
    _desplazable = new QScrollArea;
    _desplazable->setFrameShape(QFrame::NoFrame);
    _desplazable->setWidgetResizable(true);
    _desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's white shows through: a scroll area fills its viewport with the page grey.
    _desplazable->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _desplazable->viewport()->setAutoFillBackground(false);
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("filasImportacion"));
    _columna = new QVBoxLayout(contenido);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(0);
    // This stretch stays the last item of the column: it takes the spare height, so a few rows
    // gather at the top instead of spreading out.
    _columna->addStretch(1);
    _desplazable->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
    columna->addWidget(_desplazable, 1);
    // Scrolling moves the target of completar() further down. The range changes when the new rows
    // have been laid out or the window is resized, and that second signal carries on the building
    // if one batch was not enough. Both are connected before the first call so that no change is
    // missed.
    connect(_desplazable->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { completar(); });
    connect(_desplazable->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { completar(); });
    completar();
}

// Gives -1 when ListaLarga builds the rows, since this class keeps no count of them then.
int Tabla::filasConstruidas() const { return _lista ? -1 : _construidas; }

// Adds rows in file order from where the previous call stopped; _construidas is both the count and
// the index of the next row. With a ListaLarga there is no column, and the call does nothing.
void Tabla::completar() {
    if (!_columna)
        return;
    // Builds rows until there is at least a screenful below what is seen.
    QScrollBar* barra = _desplazable->verticalScrollBar();
    // Scrolled to 300 with a viewport 500 high, the target is 300 + 2 * 500 = 1300: the visible
    // part ends at 800, and one more screen of 500 lies ready below it.
    const int alVista = barra->value() + _desplazable->viewport()->height() * 2;
    int construidasAhora = 0;
    // The first 20 rows are built whatever the heights say, because before the table is shown the
    // viewport has no real size to go by. A call stops at 40 rows so that a large file does not
    // block the window; of 100 rows, at least 60 are left for later calls.
    while (_construidas < static_cast<int>(_filas.size()) &&
           (_construidas < 20 || _desplazable->widget()->sizeHint().height() < alVista) && construidasAhora < 40) {
        // The position count() - 1 is that of the closing stretch, so the row goes in just before
        // it. With the column still empty that is position 0.
        _columna->insertWidget(_columna->count() - 1, new FilaVista(*_filas[_construidas]));
        ++_construidas;
        ++construidasAhora;
    }
}

// ---------------------------------------------------------------------------------------------- VistaImportacion
VistaImportacion::VistaImportacion(QString archivo_, ResultadoImportacion resultado_, std::function<void()> alAplicar,
                                   std::function<void()> alAplicarBuenas, std::function<void()> alOtroArchivo,
                                   std::function<void()> alCancelar, bool leyendo, QWidget* padre)
    : QWidget(padre), archivo(std::move(archivo_)), resultado(std::move(resultado_)), _alAplicar(std::move(alAplicar)),
      _alAplicarBuenas(std::move(alAplicarBuenas)), _alOtroArchivo(std::move(alOtroArchivo)),
      _alCancelar(std::move(alCancelar)), _leyendo(leyendo) {
    setObjectName(QStringLiteral("vistaImportacion"));
    // Opens on the rows that need fixing when there are some. It has to be set before _ponerTabla,
    // which fills the table with this filter.
    _filtro = resultado.conError() > 0 ? Filtro::errores : Filtro::todas;

    auto* columna = new QVBoxLayout(this);
    columna->addWidget(_construirEncabezado());
    _ponerAvisos(columna);
    _ponerEstado(columna);
    _ponerTabla(columna);
    alAjustar(this, [columna] {
        columna->setContentsMargins(px(24), px(24), px(24), px(24));
        columna->setSpacing(px(12));
    });
    // Comes last because it needs the buttons made by the header: it gives the "other file" button
    // its text and the main button its action, both left empty until now.
    ponerLeyendo(_leyendo);
}

// The four actions over the preview, beside the title and the file's name.
QWidget* VistaImportacion::_construirEncabezado() {
    const int errores = resultado.conError();
    const int buenas = static_cast<int>(resultado.filas.size()) - errores;
    _cancelar = new QPushButton(QStringLiteral("Cancelar"));
    _cancelar->setObjectName(QStringLiteral("cancelarImportacion"));
    _cancelar->setProperty("tipo", QStringLiteral("texto"));
    // Cancelling stays possible while another file is being read, unlike the other actions.
    connect(_cancelar, &QPushButton::clicked, this, [this] {
        if (_alCancelar)
            _alCancelar();
    });
    _otro = new QPushButton;
    _otro->setObjectName(QStringLiteral("cargarOtroArchivo"));
    // The picture is drawn again at every change of scale: one drawn smaller than the icon size is not
    // enlarged, and stayed small after a zoom.
    iconos::ponerEnBoton(_otro, iconos::refrescar, 20, colores::texto);
    connect(_otro, &QPushButton::clicked, this, [this] {
        if (_alOtroArchivo && !_leyendo)
            _alOtroArchivo();
    });
    QList<QWidget*> acciones{_cancelar, _otro};
    // _buenas exists only if the good rows can be applied on their own, so it must be checked for
    // null before use. With 10 rows and 3 errors the button offers "las 7 filas buenas"; with one
    // good row the text is singular.
    if (resultado.puedeAplicarBuenas()) {
        _buenas = new QPushButton(buenas == 1 ? QStringLiteral("Cargar solo la fila buena")
                                              : QStringLiteral("Cargar solo las ") + n(buenas) +
                                                    QStringLiteral(" filas buenas"));
        _buenas->setObjectName(QStringLiteral("cargarBuenas"));
        iconos::ponerEnBoton(_buenas, kListaCheck, 20, colores::texto);
        connect(_buenas, &QPushButton::clicked, this, [this] {
            if (_alAplicarBuenas && !_leyendo)
                _alAplicarBuenas();
        });
        acciones << _buenas;
    }
    // Created with no action; ponerLeyendo supplies it once it is known whether the file can be
    // applied.
    _aplicar = new BotonPrincipal(QStringLiteral("Aplicar importación"), {});
    _aplicar->setObjectName(QStringLiteral("aplicarImportacion"));
    _aplicar->ponerIcono(iconos::check);
    acciones << _aplicar;
    // With TabFocus the buttons are reached with the Tab key but do not take the focus when
    // clicked.
    for (QWidget* a : acciones)
        if (auto* b = qobject_cast<QPushButton*>(a))
            b->setFocusPolicy(Qt::TabFocus);
    auto* encabezado =
        new Encabezado(QStringLiteral("Importar productos desde Excel"), QStringLiteral("Archivo: ") + archivo, acciones);
    return encabezado;
}

// What applying the file will do beyond the rows themselves: the stock, codes by name, new units, rounded prices.
void VistaImportacion::_ponerAvisos(QVBoxLayout* columna) {
    // What happens to the stock.
    if (!resultado.filas.empty() && resultado.filas.front().conservaStock)
        avisoImportacion(
            columna,
            QStringLiteral(
                "El archivo no trae columna Stock: se mantiene la cantidad que ya tiene cada producto (los "
                "nuevos quedan en 0). Solo se actualizan nombre, precio y lo demás que traiga."),
            TipoAviso::info, QStringLiteral("avisoStock"));
    else
        avisoImportacion(
            columna,
            QStringLiteral(
                "El stock del archivo reemplaza la existencia actual; no se suma. Si un producto tiene 10 y "
                "el archivo dice 4, quedará con 4. Cada cambio queda registrado como ajuste con su origen."),
            TipoAviso::info, QStringLiteral("avisoStock"));
    // Rows recognised by name that already have a product do not count here, as the notice is
    // about the codes new products will be given.
    if (std::any_of(resultado.filas.begin(), resultado.filas.end(),
                    [](const FilaImportacion& f) { return f.porNombre && !f.existente; }))
        avisoImportacion(
            columna,
            QStringLiteral(
                "Hay productos sin código: se reconocen por su nombre y a los nuevos se les asigna un código "
                "que empieza con P."),
            TipoAviso::info, QStringLiteral("avisoSinCodigo"));
    // Two new custom units, the second sold in parts, read "Unidades nuevas que se crearán: Caja,
    // Bolsa (acepta decimales)."
    if (!resultado.unidadesNuevas.empty()) {
        QStringList nombres;
        for (const Unidad& u : resultado.unidadesNuevas)
            nombres << nombreUnidad(u) + (u.decimales ? QStringLiteral(" (acepta decimales)") : QString());
        avisoImportacion(columna,
                         (resultado.unidadesNuevas.size() == 1
                              ? QStringLiteral("Unidad nueva que se creará")
                              : QStringLiteral("Unidades nuevas que se crearán")) +
                             QStringLiteral(": ") + nombres.join(QStringLiteral(", ")) + QLatin1Char('.'),
                         TipoAviso::info, QStringLiteral("avisoUnidades"));
    }
    // Counts rows, not notices: a row with two notices adds one to the number shown.
    const auto redondeados = std::count_if(resultado.filas.begin(), resultado.filas.end(),
                                           [](const FilaImportacion& f) { return !f.avisos.isEmpty(); });
    if (redondeados > 0)
        avisoImportacion(columna,
                         (redondeados == 1 ? QStringLiteral("Un precio tenía")
                                           : n(redondeados) + QStringLiteral(" precios tenían")) +
                             QStringLiteral(" decimales y se ") +
                             (redondeados == 1 ? QStringLiteral("redondeó") : QStringLiteral("redondearon")) +
                             QStringLiteral(" al peso más cercano."),
                         TipoAviso::info, QStringLiteral("avisoRedondeo"));
}

// The status: the file's errors, the rows with errors, or "ready".
void VistaImportacion::_ponerEstado(QVBoxLayout* columna) {
    const int errores = resultado.conError();
    // Errors of the file as a whole go first and hide the count of bad rows; each gets its own
    // notice. The hint about loading the good rows is added only when the header offers that
    // button.
    if (!resultado.errores.isEmpty()) {
        for (const QString& e : resultado.errores)
            _textosEstado << e + QStringLiteral(" No se modificó el inventario.");
    } else if (errores > 0) {
        _textosEstado << (errores == 1 ? QStringLiteral("Hay 1 fila con errores")
                                       : QStringLiteral("Hay ") + n(errores) + QStringLiteral(" filas con errores")) +
                             QStringLiteral(". No se modificó el inventario. Corrige el Excel, guárdalo y usa «Cargar "
                                            "otro archivo»") +
                             (resultado.puedeAplicarBuenas() ? QStringLiteral(", o carga solo las filas buenas")
                                                             : QString()) +
                             QLatin1Char('.');
    }
    // Must be read before the "ready" text is added: up to here the list holds only errors, so an
    // empty list means the file is fine.
    const bool malo = !_textosEstado.isEmpty();
    if (!malo) {
        const int nuevos = resultado.nuevos();
        _textosEstado << QStringLiteral("Archivo listo: ") + n(nuevos) + QLatin1Char(' ') +
                             (nuevos == 1 ? QStringLiteral("producto nuevo") : QStringLiteral("productos nuevos")) +
                             QStringLiteral(" y ") + n(resultado.actualizaciones()) +
                             QStringLiteral(" para actualizar. Nada cambia hasta que presiones «Aplicar importación».");
    }
    // With several file errors, several notices share this object name.
    for (const QString& t : _textosEstado)
        avisoImportacion(columna, t, malo ? TipoAviso::error : TipoAviso::ok, QStringLiteral("estadoImportacion"));
}

// The filter chips over the table of the rows they let through; nothing when the file has no rows.
void VistaImportacion::_ponerTabla(QVBoxLayout* columna) {
    const int errores = resultado.conError();
    if (!resultado.filas.empty()) {
        auto* chips = new QWidget;
        auto* fila = new QHBoxLayout(chips);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(px(8));
        fila->addWidget(_chip(Filtro::todas, QStringLiteral("Todas"), static_cast<int>(resultado.filas.size())));
        // The error chip is left out when there are no errors, while the new and update chips are
        // present even with a count of 0; choosing one of those leads to the empty state.
        if (errores > 0)
            fila->addWidget(_chip(Filtro::errores, QStringLiteral("Con error"), errores));
        fila->addWidget(_chip(Filtro::nuevos, QStringLiteral("Nuevos"), resultado.nuevos()));
        fila->addWidget(_chip(Filtro::actualizar, QStringLiteral("Actualizar"), resultado.actualizaciones()));
        fila->addStretch(1);
        columna->addWidget(chips);
        // mostrarFiltro does nothing to the table without this zone, so it is created and placed
        // before the call below, which also marks the initial chip.
        _zonaTabla = new QWidget;
        auto* lz = new QVBoxLayout(_zonaTabla);
        lz->setContentsMargins(0, 0, 0, 0);
        columna->addWidget(new Panel(_zonaTabla, 0), 1);
        mostrarFiltro();
    } else {
        // Without a table to take the free height, the stretch keeps the header and notices at the
        // top.
        columna->addStretch(1);
    }
}

QWidget* VistaImportacion::_chip(Filtro f, const QString& nombre, int cantidad) {
    auto* b = new QPushButton(nombre + QStringLiteral(" (") + n(cantidad) + QLatin1Char(')'));
    b->setObjectName(QStringLiteral("chip_%1").arg(static_cast<int>(f)));
    b->setCheckable(true);
    b->setFocusPolicy(Qt::TabFocus);
    // mostrarFiltro compares this number with the current filter to decide which chip is marked.
    b->setProperty("filtro", static_cast<int>(f));
    alAjustar(b, [b] {
        // The sizes are written into the style text, so the whole text is made again inside the
        // callback. The radius is half the minimum height, 18 of 36, which gives round ends.
        b->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; min-height: %2px; padding: 0 %3px;"
                                        " font-weight: 600; }"
                                        "QPushButton:checked { background: %4; border: 2px solid %5; color: %6; }")
                             .arg(px(18))
                             .arg(px(36))
                             .arg(px(14))
                             .arg(Colores::marcaSuave().name(), Colores::marca().name(), Colores::marcaHover().name()));
    });
    connect(b, &QPushButton::clicked, this, [this, f] { ponerFiltro(f); });
    _chips << b;
    return b;
}

// The table is rebuilt even if the filter is the one already active, which takes the list back to
// its first row.
void VistaImportacion::ponerFiltro(Filtro f) {
    _filtro = f;
    mostrarFiltro();
}

void VistaImportacion::mostrarFiltro() {
    // Clicking a checkable button toggles it by itself, so a second click on the active chip would
    // leave it unmarked. Setting all chips from _filtro restores it and unmarks the others.
    for (QPushButton* b : _chips)
        b->setChecked(b->property("filtro").toInt() == static_cast<int>(_filtro));
    if (!_zonaTabla)
        return;
    // The pointers lead into resultado, which is constant and belongs to this view, so they stay
    // valid for any table made here. The order of the file is kept.
    std::vector<const FilaImportacion*> filas;
    for (const FilaImportacion& f : resultado.filas) {
        const TipoFila t = f.tipo();
        if (_filtro == Filtro::todas || (_filtro == Filtro::errores && t == TipoFila::error) ||
            (_filtro == Filtro::nuevos && t == TipoFila::nuevo) ||
            (_filtro == Filtro::actualizar && t == TipoFila::actualizar))
            filas.push_back(&f);
    }
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    // deleteLater leaves the old table as a child of the zone until the event loop runs, so for a
    // moment a search by object name can still find it.
    while (QLayoutItem* item = _zonaTabla->layout()->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // Cleared at once so that tabla() never returns the table on its way out; it stays null when
    // the filter lets no row through.
    _tabla = nullptr;
    if (filas.empty()) {
        auto* vacio = new EstadoVacio(kFiltroTachado, QStringLiteral("No hay filas de este tipo"));
        vacio->setObjectName(QStringLiteral("sinFilas"));
        _zonaTabla->layout()->addWidget(vacio);
        return;
    }
    _tabla = new Tabla(std::move(filas));
    _zonaTabla->layout()->addWidget(_tabla);
}

// May be called again at any time after construction to switch both ways: the texts and states are
// set outright from the flag, not toggled.
void VistaImportacion::ponerLeyendo(bool leyendo) {
    _leyendo = leyendo;
    _otro->setText(leyendo ? QStringLiteral("Leyendo archivo…") : QStringLiteral("Cargar otro archivo"));
    _otro->setEnabled(!leyendo);
    if (_buenas)
        _buenas->setEnabled(!leyendo);
    // The main button gets the real action only if the result can be applied and no file is being
    // read; otherwise it gets an empty function.
    const bool puede = resultado.puedeAplicar() && !leyendo;
    _aplicar->ponerAlPresionar(puede ? std::function<void()>([this] {
        if (_alAplicar)
            _alAplicar();
    })
                                     : std::function<void()>());
}

QStringList VistaImportacion::estado() const { return _textosEstado; }

// The texts include the counts, as in "Todas (12)", in the order the chips were created; the list
// is empty when the file has no rows.
QStringList VistaImportacion::chips() const {
    QStringList r;
    for (QPushButton* b : _chips)
        r << b->text();
    return r;
}
