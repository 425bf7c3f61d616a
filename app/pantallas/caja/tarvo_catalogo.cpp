// The register's catalogue column: the search field, the category chips and the product grid.
#include "pantallas/caja/tarvo_catalogo.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/comunes.h"
#include "widgets/fila_deslizable.h"
#include "widgets/lector.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The product grid: columns of cards at most 300 px wide, 12 px apart, each 128 px tall.
class CapaRejilla : public QLayout {
public:
    // The margins are zeroed because disponer lays the cards out in the whole rectangle it gets
    // and takes no margins off.
    explicit CapaRejilla(double k, QWidget* padre) : QLayout(padre), _k(k) { setContentsMargins(0, 0, 0, 0); }
    ~CapaRejilla() override {
        // The layout owns its items, so it has to free them itself; takeAt(0) gives null once the
        // list is empty, which ends the loop. Deleting an item doesn't delete the card widget it
        // wraps.
        while (auto* i = takeAt(0))
            delete i;
    }
    void addItem(QLayoutItem* i) override { _items.append(i); }
    int count() const override { return static_cast<int>(_items.size()); }
    // Outside the range the answer is null rather than an error: Qt, and the loops that empty this
    // layout, walk the items until a null comes back.
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < _items.size() ? _items.at(i) : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arithmetic that places the cards, so the height reserved for a width
    // is the height the cards then take.
    int heightForWidth(int ancho) const override { return disponer(QRect(0, 0, ancho, 0), false); }
    QSize sizeHint() const override { return {px(300 * _k), heightForWidth(px(300 * _k))}; }
    // The column may be squeezed to well under a full card's width, and the height is left at 0
    // because it comes from heightForWidth.
    QSize minimumSize() const override { return {px(120 * _k), 0}; }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        disponer(r, true);
    }

private:
    // Does both jobs of the layout: it returns the height needed for r's width and, only when
    // aplicar is true, also moves the cards. Both must come from one calculation, or the scrolled
    // height and the last row would disagree.
    int disponer(const QRect& r, bool aplicar) const {
        if (_items.isEmpty())
            return 0;
        const double hueco = pxf(12 * _k), maximo = pxf(300 * _k), alto = pxf(128 * _k);
        // A layout can be asked about a width of zero; at least 1 keeps the cell arithmetic going.
        const double ancho = std::max(1, r.width());
        // The fewest columns whose cards are no wider than maximo. With a gap of 12 and a maximum
        // of 300, a width of 1000 gives 1012 / 312 = 3.24, so 4 columns of 241. A width of 612
        // gives exactly 2, and the 1e-9 keeps floating point noise from turning that into 3.
        const int columnas = std::max(1, static_cast<int>(std::ceil((ancho + hueco) / (maximo + hueco) - 1e-9)));
        const double celda = (ancho - hueco * (columnas - 1)) / columnas;
        // Division rounded up: 9 cards in 4 columns give (9 + 3) / 4 = 3 rows.
        const int filas = static_cast<int>((_items.size() + columnas - 1) / columnas);
        if (aplicar)
            for (int i = 0; i < _items.size(); ++i) {
                const int f = i / columnas, c = i % columnas;
                const double x = r.x() + c * (celda + hueco), y = r.y() + f * (alto + hueco);
                // Both edges are rounded from the exact position, not the width, so rounding never
                // piles up along a row. At width 613 with 3 columns the cell is 196.33: the cards
                // start at 0, 208 and 417, are 196, 197 and 196 wide, and the last one ends right
                // at 613. The -1 is there because a QRect made from two points includes its bottom
                // right corner.
                _items[i]->setGeometry(QRect(QPoint(std::lround(x), std::lround(y)),
                                             QPoint(std::lround(x + celda) - 1, std::lround(y + alto) - 1)));
            }
        // The gaps lie between rows only: 3 rows of 128 with gaps of 12 take 384 + 24 = 408.
        return static_cast<int>(std::lround(filas * alto + (filas - 1) * hueco));
    }
    QList<QLayoutItem*> _items;
    double _k;
};
}  // namespace

// Makes no widgets, only the timer; the search field, chips and grid are null until construir
// runs.
ColumnaCatalogo::ColumnaCatalogo(EstadoApp& estado, const LectorCodigos& lector, QWidget* padre)
    : QWidget(padre), _estado(estado), _lector(lector) {
    setObjectName(QStringLiteral("catalogo"));
    _rejillaTrasRafaga.setSingleShot(true);
    _rejillaTrasRafaga.setInterval(80);  // longer than the reader's 50 ms between the keys of one burst
    errores::conectar(&_rejillaTrasRafaga, &QTimer::timeout, this, [this] {
        // The timer can still fire after desarmar, when there is no field to read, or once the
        // state has been discarded.
        if (_construyendo || !_buscar || AlcanceApp::leer(_estado).desechado())
            return;
        errores::proteger([this] { refrescar(); }, false);
    });
}

// An empty optional stands for the "Todas" chip. The new choice is stored before the signal, so a
// refresh it sets off already queries with it; the chips are fetched after the signal, so the
// scroll works on the ones that are there by then.
void ColumnaCatalogo::elegirCategoria(const std::optional<QString>& categoria) {
    _categoria = categoria;
    emit pideRefresco();
    // The chosen chip slides to the middle of the row.
    for (ChipCategoria* c : chips())
        if (c->categoria() == categoria) {
            QScrollBar* barra = _filaChips->area()->horizontalScrollBar();
            const int centro = c->mapTo(_filaChips->contenido(), c->rect().center()).x();
            // Puts the chip's centre at half the visible width, within the bar's range. A centre
            // at 900 in a 600 wide view asks for 600; if the bar ends at 500, it stops at 500, so
            // chips near either end stay off centre.
            const int destino = std::clamp(centro - _filaChips->area()->viewport()->width() / 2, barra->minimum(),
                                           barra->maximum());
            const int ms = Movimiento::duracion(this, 200);
            if (ms <= 0) {
                barra->setValue(destino);
            } else {
                // No start value is set, so the slide begins wherever the bar stands. The
                // animation deletes itself when it stops, and the bar is its parent in case the
                // bar goes first.
                auto* anim = new QPropertyAnimation(barra, "value", barra);
                anim->setDuration(ms);
                anim->setEndValue(destino);
                anim->setEasingCurve(QEasingCurve::OutCubic);
                anim->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
}

// Leaves _construyendo on, which keeps the search handler and the burst timer quiet until
// construir has finished. The chosen category isn't touched, so it outlives the rebuild too.
void ColumnaCatalogo::desarmar() {
    _construyendo = true;
    // What was typed survives a change of size step.
    if (_buscar)
        _textoBuscar = _buscar->text();
    tarvo_piezas::vaciar(this);
    // These pointers are tested for null by chips, tarjetas, seguirTarjetas and the burst timer,
    // which may all run between the two builds.
    _buscar = nullptr;
    _filaChips = nullptr;
    _rejilla = nullptr;
    // With these flags and the key below reset, the next refrescar makes chips, cards and empty
    // state again even if the data hasn't changed.
    _chipsHechos = _rejillaHecha = false;
    _productosMostrados.clear();
    _tarjetasPorHacer.clear();
    _claveVacio.clear();
}

// Expects a column without a layout, as it is at first or after desarmar. It builds an empty
// frame: the chips, the cards and the choice between grid and empty state come with the next
// refrescar.
void ColumnaCatalogo::construir(double paso) {
    _construyendo = true;
    _k = paso;
    QWidget* col = this;
    auto* capa = new QVBoxLayout(col);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    _buscar = new QLineEdit(col);
    _buscar->setObjectName(QStringLiteral("buscar"));
    _buscar->setPlaceholderText(QStringLiteral("Buscar por nombre, código o código de barras"));
    _buscar->setAccessibleName(QStringLiteral("Buscar"));
    _buscar->setClearButtonEnabled(false);
    // A layout set on the line edit itself: the magnifier, the clear button and the F2 label are
    // its children and lie over the text area.
    auto* dentro = new QHBoxLayout(_buscar);
    auto* lupa = new VistaIcono(tarvo_iconos::lupa, 28 * _k, colores::secundario, _buscar);
    dentro->addWidget(lupa, 0, Qt::AlignVCenter);
    dentro->addStretch(1);
    _borrarBusqueda = _botonIcono(tarvo_iconos::cerrar, 24, colores::secundario, QStringLiteral("Borrar búsqueda"), _buscar);
    _borrarBusqueda->setObjectName(QStringLiteral("borrarBusqueda"));
    // Without a cursor of its own the button would inherit the text cursor of the field it sits
    // in.
    _borrarBusqueda->setCursor(Qt::ArrowCursor);
    dentro->addWidget(_borrarBusqueda, 0, Qt::AlignVCenter);
    _teclaF2 = _texto(QStringLiteral("F2"), 15, 600, colores::secundario, _buscar);
    dentro->addWidget(_teclaF2, 0, Qt::AlignVCenter);
    const double k = _k;
    QLineEdit* b = _buscar;
    // The callback holds copies of the pointers and of the step, not the column. The text margins
    // keep what is typed clear of the icon on the left and of the button or label on the right.
    alAjustar(_buscar, [b, dentro, k] {
        dentro->setContentsMargins(px(14 * k), 0, px(8 * k), 0);
        dentro->setSpacing(px(8 * k));
        b->setTextMargins(px(36 * k), 0, px(44 * k), 0);
        b->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; min-height: %2px; }").arg(px(20 * k)).arg(px(40 * k)));
    });
    connect(_borrarBusqueda, &QToolButton::clicked, this, [this] {
        errores::proteger([this] {
            // The field is emptied silently first, so the signal after it causes the redraw
            // instead of textChanged.
            borrarSinRejilla();
            emit pideRefresco();
            _buscar->setFocus();
        });
    });
    errores::conectar(_buscar, &QLineEdit::textChanged, this, [this] {
        // Three changes of text must not query: the text put back by construir, anything after the
        // state is discarded, and the clearing done by borrarSinRejilla.
        if (_construyendo || AlcanceApp::leer(_estado).desechado() || _borrandoBusqueda)
            return;
        // The keys of a scanner's burst (the reader's burst holds more than this key) would each redraw the
        // grid for a code that its Enter takes away at once: the grid waits until the keys stop.
        if (_lector.parcial().size() >= 2) {
            // Starting a running timer sets it back to 80 ms, so a burst ends in one redraw, after
            // its last key.
            _rejillaTrasRafaga.start();
            return;
        }
        _rejillaTrasRafaga.stop();
        // A search key changes only the grid: the sale panel (pending sales, the best sellers of the empty
        // cart) reads nothing the search text touches and stays as the last refresh left it.
        errores::proteger([this] { refrescar(); }, false);
    });
    // The column doesn't interpret Enter; it passes on the text as it stands.
    connect(_buscar, &QLineEdit::returnPressed, this, [this] {
        errores::proteger([this] { emit enterEnBuscar(_buscar->text()); });
    });
    capa->addWidget(_buscar);
    capa->addSpacing(px(14 * _k));

    _filaChips = new FilaDeslizable({}, true, col);
    _filaChips->setObjectName(QStringLiteral("filaChips"));
    _filaChips->setFixedHeight(px(44 * _k));
    capa->addWidget(_filaChips);
    capa->addSpacing(px(14 * _k));

    // Two pages, the scrolled grid and the empty state; refrescar shows one or the other.
    _resultados = new QStackedWidget(col);
    _scrollRejilla = area_desplazable::vertical();
    _scrollRejilla->setObjectName(QStringLiteral("desplazaRejilla"));
    _rejilla = new QWidget;
    _rejilla->setObjectName(QStringLiteral("rejilla"));
    _rejilla->setAutoFillBackground(false);
    new CapaRejilla(_k, _rejilla);
    _scrollRejilla->setWidget(_rejilla);
    _rejilla->setAutoFillBackground(false);  // setWidget turns it on
    _resultados->addWidget(_scrollRejilla);
    _vacioCatalogo = new QWidget;
    auto* capaVacio = new QVBoxLayout(_vacioCatalogo);
    capaVacio->setContentsMargins(0, 0, 0, 0);
    _resultados->addWidget(_vacioCatalogo);
    capa->addWidget(_resultados, 1);
    // Done while _construyendo is still true, so putting the text back doesn't start a query
    // against a half-finished refresh.
    _buscar->setText(_textoBuscar);
    _construyendo = false;
}

namespace {
// Cards made per call while the register is built by pieces.
constexpr qsizetype kTarjetasPorParte = 12;
// The products the grid shows at most.
constexpr qint64 kProductosCatalogo = 120;

// The quantity of the product in the sale, if it is in it (what its card shows).
std::optional<qint64> cantidadEnVenta(const Carrito& carrito, const QString& productoId) {
    for (const LineaVenta& l : carrito.lineas)
        if (l.productoId == productoId)
            return l.cantidadMilesimas;
    return std::nullopt;
}
}  // namespace

// A refrescar that follows and reads the same categories finds these chips in place and only sets
// the selection.
void ColumnaCatalogo::hacerChips() {
    ponerChips(AlcanceApp::leer(_estado).pos().productos().categorias(true));
}

// The result is dropped on purpose. It is the query of refrescar, same text and category, with a
// limit of 60 instead of 120; construir must have run, since it reads the field.
void ColumnaCatalogo::leerPrimerosProductos() {
    AlcanceApp::leer(_estado).pos().productos().buscar(kProductosCatalogo / 2, _buscar->text(), _categoria);
}

void ColumnaCatalogo::ponerChips(const QStringList& categorias) {
    // Chips are made again only when the categories change; a tap only moves the selection, so the chip that
    // was tapped is never deleted under its own click.
    if (!_chipsHechos || categorias != _chipsMostrados) {
        _chipsHechos = true;
        _chipsMostrados = categorias;
        QList<QWidget*> nuevos;
        auto agregarChip = [&](const std::optional<QString>& cat, const QString& etiqueta) {
            auto* chip = new ChipCategoria(cat, etiqueta, false, _k);
            // The category is captured by value because the click comes long after the loop's
            // variables are gone.
            connect(chip, &QAbstractButton::clicked, this, [this, cat] {
                errores::proteger([this, cat] { elegirCategoria(cat); });
            });
            nuevos << chip;
        };
        agregarChip(std::nullopt, QStringLiteral("Todas"));
        for (const QString& c : categorias)
            agregarChip(c, c);
        _filaChips->ponerHijos(nuevos);
    }
    // Runs on each call, also when the chips were kept. An empty _categoria matches "Todas"; a
    // category that is no longer listed leaves no chip selected.
    for (ChipCategoria* chip : chips())
        chip->ponerSeleccionado(chip->categoria() == _categoria);
}

// Needs the widgets of construir. It reads categories and products first, then updates the chips,
// and ends either in the grid or in the empty state.
void ColumnaCatalogo::refrescar() {
    // A redraw still waiting for a burst would only repeat this one.
    _rejillaTrasRafaga.stop();
    EstadoApp& estado = AlcanceApp::leer(_estado);
    RepoProductos& repo = estado.pos().productos();
    const QStringList categorias = repo.categorias(true);
    const QString texto = _buscar->text();
    const QList<Producto> productos = repo.buscar(kProductosCatalogo, texto, _categoria);
    const bool conTexto = !texto.isEmpty();
    _borrarBusqueda->setVisible(conTexto);
    _teclaF2->setVisible(!conTexto);

    ponerChips(categorias);

    const Carrito& carrito = estado.carrito();

    if (!productos.isEmpty()) {
        // The same products keep their cards, so a change in the cart alone costs no new widgets,
        // only new quantities.
        if (!_rejillaHecha || productos != _productosMostrados) {
            _rejillaHecha = true;
            _productosMostrados = productos;
            QLayout* capa = _rejilla->layout();
            // A card may be the one whose tap led here: old cards go once their event is over.
            while (QLayoutItem* i = capa->takeAt(0)) {
                if (QWidget* w = i->widget()) {
                    // Hidden at once because deleteLater leaves the card alive until control is
                    // back in the event loop, and until then it would show among the new ones.
                    w->hide();
                    w->deleteLater();
                }
                delete i;
            }
            _tarjetasPorHacer = productos;
        }
        // No cards yet while the register is built by pieces (they come a few per piece); otherwise all of them,
        // those left from pieces included.
        hacerTarjetas(_porPartes ? 0 : _tarjetasPorHacer.size());
        // A card whose product has left the sale gets an empty quantity, which is why the cards
        // that were kept are visited too.
        for (TarjetaProducto* t : tarjetas())
            t->ponerCantidad(cantidadEnVenta(carrito, t->producto().id));
        _resultados->setCurrentWidget(_scrollRejilla);
        return;
    }

    // Nothing to show: the empty state that fits.
    _tarjetasPorHacer.clear();
    const bool admin = estado.usuario() && estado.usuario()->esAdmin();
    const bool inicial = texto.isEmpty() && categorias.isEmpty();
    // Holds everything the empty state depends on, so it is remade only when one of those changes.
    // An administrator who typed "pan" gives "sin|a|pan|t"; a cashier in an empty category gives
    // "sin|c||". The ending tells a field of blanks from an empty one, which trimming would make
    // equal.
    const QString clave = (inicial ? QStringLiteral("inicial|") : QStringLiteral("sin|")) + (admin ? "a|" : "c|") +
                          texto.trimmed() + (conTexto ? "|t" : "|");
    if (clave != _claveVacio) {
        _claveVacio = clave;
        QLayout* capa = _vacioCatalogo->layout();
        while (QLayoutItem* i = capa->takeAt(0)) {
            if (QWidget* w = i->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete i;
        }
        EstadoVacio* vacio = nullptr;
        if (inicial) {
            vacio = new EstadoVacio(tarvo_iconos::inventario, QStringLiteral("Todavía no hay productos"),
                                    admin ? QStringLiteral("Agrégalos en Inventario, con el botón «Nuevo producto».")
                                          : QStringLiteral("Pídele al administrador que los agregue en Inventario."));
        } else {
            QPushButton* agregar = nullptr;
            const QString recortado = texto.trimmed();
            // Offered only to an administrator and only for text that isn't blank. The button
            // keeps the trimmed text it was made with, which is part of the key, so other text
            // brings another button.
            if (admin && !recortado.isEmpty()) {
                agregar = _botonContorno(QStringLiteral("Agregar como producto nuevo"), tarvo_iconos::mas, nullptr);
                agregar->setObjectName(QStringLiteral("agregarComoNuevo"));
                connect(agregar, &QPushButton::clicked, this,
                        [this, recortado] { errores::proteger([this, recortado] { emit agregarComoNuevo(recortado); }); });
            }
            vacio = new EstadoVacio(tarvo_iconos::lupaTachada, QStringLiteral("Sin resultados"),
                                    conTexto ? QStringLiteral("Prueba con otra palabra, el código interno o escanea el "
                                                              "código de barras.")
                                             : QStringLiteral("No hay productos en esta categoría."),
                                    agregar);
        }
        vacio->setObjectName(QStringLiteral("vacioCatalogo"));
        capa->addWidget(vacio);
    }
    _resultados->setCurrentWidget(_vacioCatalogo);
}

// The next `cuantas` cards of the products read, each with its quantity in the sale.
void ColumnaCatalogo::hacerTarjetas(qsizetype cuantas) {
    const Carrito& carrito = AlcanceApp::leer(_estado).carrito();
    QLayout* capa = _rejilla->layout();
    for (qsizetype i = 0; i < cuantas && !_tarjetasPorHacer.isEmpty(); ++i) {
        // Taken out as a copy: the card's callback keeps it and emits it on a tap, whatever
        // happens to the lists by then.
        const Producto p = _tarjetasPorHacer.takeFirst();
        auto* t = new TarjetaProducto(
            p, [this, p] { errores::proteger([this, p] { emit productoTocado(p); }); }, cantidadEnVenta(carrito, p.id),
            _k, _rejilla);
        t->setObjectName(QStringLiteral("tarjeta_") + p.sku);
        capa->addWidget(t);
    }
}

// Thirty products take three calls, making 12, 12 and 6 cards and returning true, true and false.
// After desarmar it returns false and makes nothing.
bool ColumnaCatalogo::seguirTarjetas() {
    if (_tarjetasPorHacer.isEmpty() || !_rejilla)
        return false;
    hacerTarjetas(kTarjetasPorParte);
    return !_tarjetasPorHacer.isEmpty();
}

// Read from the layout, so the cards come in the order of the products, and only those made so
// far.
QList<TarjetaProducto*> ColumnaCatalogo::tarjetas() const {
    QList<TarjetaProducto*> r;
    if (!_rejilla)
        return r;
    for (int i = 0; i < _rejilla->layout()->count(); ++i)
        if (auto* t = qobject_cast<TarjetaProducto*>(_rejilla->layout()->itemAt(i)->widget()))
            r << t;
    return r;
}

QList<ChipCategoria*> ColumnaCatalogo::chips() const {
    QList<ChipCategoria*> r;
    if (!_filaChips)
        return r;
    for (QWidget* w : _filaChips->hijos())
        if (auto* c = qobject_cast<ChipCategoria*>(w))
            r << c;
    return r;
}

// clear() emits textChanged before it returns, while the flag is still set; the rollback then
// restores the flag on the way out, even by an exception.
void ColumnaCatalogo::borrarSinRejilla() {
    // The caller redraws the whole screen next: the grid is not drawn once more for the empty field first.
    const QScopedValueRollback<bool> callar(_borrandoBusqueda, true);
    _buscar->clear();
}

