// The register's sale panel: the lines with their steppers and typed quantities, the customer, the total and its
// actions; the empty sale with the best sellers.
#include "db/ventas.h"
#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/ventas/clientes.h"
#include "pantallas/caja/tarvo_venta.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/area_desplazable.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/lector.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {
// The core's sentence when the cart with that quantity on that line would no longer add up (the line's total or
// the sale's total beyond what an amount holds); none when it does.
std::optional<QString> desbordeConCantidad(const Carrito& carrito, const QString& productoId, qint64 milesimas) {
    // The quantity is tried on a copy, so a refused one leaves the real cart as it was.
    // aplicarCantidad asks this before it calls fijarCantidad on the cart itself.
    Carrito prueba = carrito;
    prueba.fijarCantidad(productoId, milesimas);
    // The total is worked out just to see whether it throws; its value is dropped.
    try {
        (void)prueba.total();
    } catch (const ErrorPos& e) {
        return e.mensaje();
    }
    return std::nullopt;
}

// A key cap and its label.
class Atajo : public QWidget {
public:
    Atajo(const QString& tecla, const QString& texto, double k, QWidget* padre) : QWidget(padre) {
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 0);
        auto* cap = new QLabel(tecla, this);
        cap->setObjectName(QStringLiteral("tecla"));
        auto* t = new QLabel(texto, this);
        fila->addWidget(cap);
        fila->addWidget(t);
        // The function captures the child pointers and k by value, so it stays usable after the
        // constructor has returned.
        alAjustar(this, [fila, cap, t, k] {
            fila->setSpacing(px(6 * k));
            // Each arg call fills the lowest marker left, so the calls must keep the order of the
            // numbers; the call with two names fills %2 and %3 together. The bottom edge is at
            // least 2 px against 1 px on the other sides, which gives the cap its raised look.
            cap->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: 700; background: white; color: %2;"
                                              " border: 1px solid %3; border-bottom: %4px solid %3; border-radius: %5px;"
                                              " padding: %6px %7px; }")
                                   .arg(px(13 * k))
                                   .arg(colores::texto.name(), colores::borde.name())
                                   .arg(std::max(2, px(2 * k) + 1))
                                   .arg(px(5 * k))
                                   .arg(px(2 * k))
                                   .arg(px(7 * k)));
            t->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; background: transparent;")
                                 .arg(px(14 * k))
                                 .arg(colores::secundario.name()));
        });
    }
};

// A best-seller tile.
class TileVendido : public QAbstractButton {
public:
    TileVendido(const Producto& p, double k, QWidget* padre) : QAbstractButton(padre), _k(k) {
        // paintEvent draws no text, so what the user reads is the label made below.
        setText(p.nombre);
        setAccessibleName(QStringLiteral("Agregar ") + p.nombre);
        // With TabFocus a click does not move the keyboard focus to the tile; the Tab key still
        // reaches it.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // A button does not shrink below its wish by default; this one does, wrapping its name, so two tiles
        // share the row of a narrow sale panel at a large zoom.
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
        auto* fila = new QHBoxLayout(this);
        auto* icono = new IconoProducto(p.nombre, p.categoria, p.fotoPath, 36 * k, this);
        // The icon and the label cover most of the tile. Without this on both, a press on them
        // would go to the child first instead of straight to the button.
        icono->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* nombre = new QLabel(p.nombre, this);
        nombre->setWordWrap(true);
        nombre->setAttribute(Qt::WA_TransparentForMouseEvents);
        fila->addWidget(icono);
        fila->addWidget(nombre, 1);
        alAjustar(this, [this, fila, nombre, k] {
            fila->setContentsMargins(px(8 * k), px(8 * k), px(8 * k), px(8 * k));
            fila->setSpacing(px(8 * k));
            nombre->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; background: transparent;")
                                      .arg(px(14 * k)));
            // Two and a half line heights leave room for a name wrapped on two lines and stop a
            // longer one from stretching the tile. With a line height of 18 the limit is 45.
            nombre->setMaximumHeight(static_cast<int>(QFontMetricsF(fuente(14 * k)).height() * 2.5));
            setMinimumHeight(px(56 * k));
        });
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // Draws the background and, when foco::deTeclado says so, the focus ring. The picture and the
    // name are child widgets that paint themselves on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(foco::deTeclado(this) ? QPen(colores::foco, 3) : Qt::NoPen);
        p.setBrush(QColor(0xFFF5F6F8u));
        // The ring's pen is 3 wide and centred on the outline, so half of it, 1.5, falls outside.
        // Moving the rectangle in by 1.5 on each side keeps the whole ring within the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), pxf(10 * _k), pxf(10 * _k));
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Return and Enter go through click(), which emits the same clicked signal as the mouse.
        // Other keys, Space among them, are left to the base class.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }

private:
    double _k;
};
}  // namespace

// ------------------------------------------------------------------------------------------- sale panel
PanelVenta::PanelVenta(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    // The children are not made here. construir has to run before refrescar, which uses the
    // buttons, the total and the stacked area without checking that they exist.
    setObjectName(QStringLiteral("vistaVenta"));
}

// The coroutines that wait on a dialog hold a weak_ptr to _vivo. It expires when the panel's
// members are destroyed, and that is how they learn not to touch the panel again.
PanelVenta::~PanelVenta() {
    *_vivo = false;
    // Empty-sale content that ponerVacio has not placed yet has no parent, so Qt would not delete
    // it along with the panel's children.
    delete _vacioPorPoner.data();
}

// Takes the panel back to how it was before construir, without touching the cart. The two "hecho"
// flags go down so that the next refrescar makes the customer row and the empty sale again.
// Pointers such as _botonCobrar keep their old value, so refrescar must not run until construir
// has set them anew.
void PanelVenta::desarmar() {
    tarvo_piezas::vaciar(this);
    _filasLineas.clear();
    // A field applies its text when it loses the focus. Cutting aplicar on those still alive keeps
    // a late loss of focus from changing the cart through a row that is no longer in use.
    for (auto& [id, campo] : _cantidades)
        if (campo)
            campo->aplicar = nullptr;
    _cantidades.clear();
    _clienteHecho = _vacioHecho = false;
    _vendidosPorHacer.clear();
    // Same case as in the destructor: content still waiting for its place belongs to no parent.
    delete _vacioPorPoner.data();
}

// The button does not change the size itself; it emits pideTamano with -1 or +1. It is made
// without a parent and gets one when construir adds it to the header's layout.
QWidget* PanelVenta::botonTamano(int offset, Icono icono, const QString& ayuda) {
    auto* b = _botonIcono(icono, 24, colores::texto, ayuda, nullptr);
    b->setObjectName(offset < 0 ? QStringLiteral("achicarLetras") : QStringLiteral("agrandarLetras"));
    // The change builds the panel again, this button included: it runs once the click has returned.
    errores::conectar(b, &QToolButton::clicked, this, [this, offset] {
        QTimer::singleShot(0, this, [this, offset] { errores::proteger([this, offset] { emit pideTamano(offset); }); });
    });
    return b;
}

// Builds the fixed frame from top to bottom: header, customer row, lines or empty sale, and
// footer. It reads nothing from the cart; refrescar fills in the customer, the rows, the total and
// which buttons are enabled. The step is kept in _k because rows, tiles and the customer row are
// made later and must have the same scale.
void PanelVenta::construir(double paso) {
    _k = paso;
    QWidget* vista = this;
    auto* col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Header.
    auto* cabecera = new QWidget(vista);
    auto* filaCab = new QHBoxLayout(cabecera);
    filaCab->setContentsMargins(px(20 * _k), px(16 * _k), px(12 * _k), px(8 * _k));
    filaCab->setSpacing(px(4 * _k));
    auto* titulo = _texto(QStringLiteral("Venta actual"), 20, 700, colores::texto, cabecera);
    // A minimum set by hand replaces the label's own, which is the width of its text. The title
    // can then give way on a narrow panel before the buttons beside it do.
    titulo->setMinimumWidth(px(40 * _k));
    filaCab->addWidget(titulo, 1);
    // The cast holds because botonTamano returns the tool button it got from _botonIcono, under
    // the type QWidget.
    _achicar = static_cast<QToolButton*>(botonTamano(-1, tarvo_iconos::letraMenor,
                                                      QStringLiteral("Achicar letras: caben más productos")));
    _agrandar = static_cast<QToolButton*>(
        botonTamano(+1, tarvo_iconos::letraMayor, QStringLiteral("Agrandar letras: se lee mejor")));
    filaCab->addWidget(_achicar);
    filaCab->addWidget(_agrandar);
    _botonPendientes = new QPushButton(cabecera);
    _botonPendientes->setObjectName(QStringLiteral("botonPendientes"));
    _botonPendientes->setProperty("tipo", "texto");
    _botonPendientes->setFocusPolicy(Qt::TabFocus);
    {
        const double k = _k;
        QPushButton* b = _botonPendientes;
        alAjustar(b, [b, k] {
            b->setIcon(iconos::qicon(tarvo_iconos::pausa, px(20 * k), colores::foco));
            b->setIconSize(QSize(px(20 * k), px(20 * k)));
            b->setStyleSheet(QStringLiteral("QPushButton { font-size: %1px; padding: 0 %2px; }").arg(px(16 * k)).arg(px(8 * k)));
        });
    }
    connect(_botonPendientes, &QPushButton::clicked, this, [this] { errores::proteger([this] { emit pidePendientes(); }); });
    filaCab->addWidget(_botonPendientes);
    col->addWidget(cabecera);
    col->addWidget(comunes::divisor(vista));

    // Customer row.
    _filaCliente = new QWidget(vista);
    _filaCliente->setObjectName(QStringLiteral("filaCliente"));
    // The customer row starts as an empty box with a layout. refrescarCliente swaps what is
    // inside, so the row keeps its place in the column.
    new QVBoxLayout(_filaCliente);
    _filaCliente->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_filaCliente);
    col->addWidget(comunes::divisor(vista));

    // Lines, or the empty sale.
    _areaLineas = new QStackedWidget(vista);
    auto* desplaza = area_desplazable::vertical();
    desplaza->setObjectName(QStringLiteral("desplazaLineas"));
    _columnaLineas = new QWidget;
    _columnaLineas->setObjectName(QStringLiteral("lineas"));
    _capaLineas = new QVBoxLayout(_columnaLineas);
    _capaLineas->setContentsMargins(0, px(4 * _k), 0, px(4 * _k));
    _capaLineas->setSpacing(0);
    // This stretch stays last in the layout. Rows are inserted at positions counted from 0, ahead
    // of it, so a few rows gather at the top instead of spreading over the height.
    _capaLineas->addStretch(1);
    desplaza->setWidget(_columnaLineas);
    _columnaLineas->setAutoFillBackground(false);  // setWidget turns it on
    _areaLineas->addWidget(desplaza);
    // Stays empty until ponerVacio puts the scrolled content in it, which may happen in a later
    // call when the register is built by pieces.
    _vacio = new QWidget;
    _vacio->setObjectName(QStringLiteral("ventaVacia"));
    new QVBoxLayout(_vacio);
    _vacio->layout()->setContentsMargins(0, 0, 0, 0);
    _areaLineas->addWidget(_vacio);
    // The stretch of 1 gives this area the height left over; header, customer row and footer take
    // what they need.
    col->addWidget(_areaLineas, 1);
    col->addWidget(comunes::divisor(vista));

    // Footer.
    auto* pie = new QWidget(vista);
    auto* colPie = new QVBoxLayout(pie);
    colPie->setContentsMargins(px(20 * _k), px(14 * _k), px(20 * _k), px(20 * _k));
    colPie->setSpacing(0);
    auto* filaTotal = new QHBoxLayout;
    _textoTotal = _texto(QStringLiteral("Total"), 18, 400, colores::secundario, pie);
    _textoTotal->setObjectName(QStringLiteral("textoTotal"));
    filaTotal->addWidget(_textoTotal, 1);
    _montoTotal = new MontoAnimado(0, false, 40 * _k, QFont::Bold, colores::texto, Qt::AlignRight | Qt::AlignVCenter, pie);
    _montoTotal->setObjectName(QStringLiteral("montoTotal"));
    filaTotal->addWidget(_montoTotal);
    colPie->addLayout(filaTotal);
    colPie->addSpacing(px(16 * _k));
    // Charging is left to whoever listens to pideCobro; the panel just asks for it.
    _botonCobrar = new BotonPrincipal(QStringLiteral("Cobrar (F4)"), [this] { errores::proteger([this] { emit pideCobro(); }); }, pie);
    _botonCobrar->setObjectName(QStringLiteral("botonCobrar"));
    _botonCobrar->ponerIcono(tarvo_iconos::billetes);
    _botonCobrar->ponerGrande(true);
    _botonCobrar->ponerAnchoCompleto(true);
    colPie->addWidget(_botonCobrar);
    colPie->addSpacing(px(10 * _k));
    auto* filaBotones = new QHBoxLayout;
    filaBotones->setSpacing(px(10 * _k));
    _botonPendiente = _botonContorno(QStringLiteral("Dejar pendiente"), tarvo_iconos::pausa, pie);
    _botonPendiente->setObjectName(QStringLiteral("botonDejarPendiente"));
    connect(_botonPendiente, &QPushButton::clicked, this, [this] { errores::proteger([this] { emit pideDejarPendiente(); }); });
    _botonVaciar = _botonContorno(QStringLiteral("Vaciar"), tarvo_iconos::basurero, pie);
    _botonVaciar->setObjectName(QStringLiteral("botonVaciar"));
    // vaciar is a coroutine that waits for an answer, so it goes through lanzar and not through
    // proteger as the plain handlers do.
    connect(_botonVaciar, &QPushButton::clicked, this, [this] { errores::lanzar(vaciar()); });
    filaBotones->addWidget(_botonPendiente, 1);
    filaBotones->addWidget(_botonVaciar, 1);
    colPie->addLayout(filaBotones);
    col->addWidget(pie);
}

// Brings the built widgets in line with the cart. No method here calls it: the handlers change the
// cart and emit a signal, and what is on screen, such as a line's total, stays as it was until the
// next refrescar.
void PanelVenta::refrescar(bool puedeAchicar, bool puedeAgrandar) {
    EstadoApp& estado = AlcanceApp::leer(_estado);
    const Carrito& carrito = estado.carrito();
    // The list is read again on each call, so the count in the button follows sales parked or
    // taken back in the meantime.
    const qsizetype pendientes = estado.pos().ventas().pendientes().size();
    _botonPendientes->setText(QStringLiteral("Pendientes (") + QString::number(pendientes) + QLatin1Char(')'));
    _botonPendientes->setEnabled(pendientes > 0);
    _achicar->setEnabled(puedeAchicar);
    _agrandar->setEnabled(puedeAgrandar);
    refrescarCliente();
    refrescarLineas();
    const bool hay = !carrito.vacio();
    // Counts lines, not units: two products with five units each give a count of 2.
    _textoTotal->setText(hay ? QStringLiteral("Total · ") + productosTexto(carrito.lineas.size()) : QStringLiteral("Total"));
    _montoTotal->ponerMonto(carrito.total());
    _botonCobrar->setEnabled(hay);
    _botonPendiente->setEnabled(hay);
    _botonVaciar->setEnabled(hay);
}

// Answers for the whole cart at once. A single total that does not fit makes every row narrow, so
// wide and narrow rows are not mixed.
bool PanelVenta::lineasAnchas() {
    if (!_anchoAlcanza)
        return false;
    // A line total wider than its box (a large price times thousands of units) takes the second row of the
    // narrow arrangement, where the free space beside the stepper holds it whole.
    const QFont f = fuente(18 * _k, QFont::Bold);
    // The extra 1 covers a width that is not a whole number. With a box of 104, a total 103.5 wide
    // counts as 104.5 and sends the cart to the narrow arrangement.
    for (const LineaVenta& l : AlcanceApp::leer(_estado).carrito().lineas)
        if (cifras::ancho(f, dinero::formatearPesos(dinero::totalLinea(l.precioUnitario, l.cantidadMilesimas))) + 1 >
            px(104 * _k))
            return false;
    return true;
}

// Chooses between the two pages of the stacked area. An empty cart drops the rows and prepares the
// best sellers; otherwise the rows are matched against the cart, so a row that is still valid
// keeps its widgets and with them the focus and the text being typed.
void PanelVenta::refrescarLineas() {
    EstadoApp& estado = AlcanceApp::leer(_estado);
    const Carrito& carrito = estado.carrito();
    if (carrito.vacio()) {
        limpiarCantidades();
        const QList<Producto> vendidos = estado.pos().productos().masVendidos();
        // The keys say whether the tiles on screen are still right. A new name, another photo or a
        // different order changes the list and leads to a rebuild; a change in any other field of
        // the product does not.
        QList<QString> ids;
        for (const Producto& p : vendidos)
            ids << p.id + QLatin1Char('|') + p.nombre + QLatin1Char('|') + p.fotoPath.value_or(QString());
        if (!_vacioHecho || ids != _masVendidosMostrados) {
            _vacioHecho = true;
            _masVendidosMostrados = ids;
            // ventaVacia fills this list only when there are best sellers, so without clearing it
            // here the tiles left over from the earlier content would survive an empty result.
            _vendidosPorHacer.clear();
            // Content not placed yet is outside _vacio's layout, so emptying the layout on the
            // next line would miss it.
            delete _vacioPorPoner.data();
            comunes::vaciarCapa(_vacio->layout());
            _vacioPorPoner = ventaVacia(vendidos);
        }
        // When the register is built by pieces, the content waits and seguirVendidos finishes it
        // step by step. Otherwise all is made and placed in this call.
        if (!_porPartes) {
            hacerVendidos(_vendidosPorHacer.size());  // those left from pieces too
            ponerVacio();
        }
        _areaLineas->setCurrentWidget(_vacio);
        return;
    }
    ponerVacio();  // one built by pieces and not placed yet
    _areaLineas->setCurrentIndex(0);
    // The arrangement is fixed when a row is built, so a change of width means building every row
    // again. _filasAnchas is an optional: while it is empty it differs from both true and false,
    // so the first pass also enters here and sets it.
    if (const bool ancha = lineasAnchas(); _filasAnchas != ancha) {
        limpiarCantidades();
        _filasAnchas = ancha;
    }
    // Rows are kept by product id, in cart order, and updated in place; each quantity change flashes its row.
    std::map<QString, FilaLinea> quedan;
    // The place the next row must have in the layout. It goes up by one for each line, so the
    // screen follows the order of the cart.
    int pos = 0;
    for (const LineaVenta& l : carrito.lineas) {
        FilaLinea fila;
        // The pointer is checked as well as the entry, since a row's widget can be gone while its
        // entry is still in the map.
        if (auto it = _filasLineas.find(l.productoId); it != _filasLineas.end() && it->second.raiz)
            fila = it->second;
        else
            fila = lineaVenta(l);
        // A row just made by lineaVenta already carries this quantity, so it skips the block; what
        // follows is for kept rows whose quantity changed since the last refresh. The field's text
        // is not touched here: sumar, agregado and aplicarCantidad write it themselves.
        if (fila.cantidad != l.cantidadMilesimas) {
            fila.cantidad = l.cantidadMilesimas;
            if (auto* d = qobject_cast<Destello*>(fila.destello.data()))
                d->ponerClave(l.cantidadMilesimas);
            if (fila.total)
                fila.total->ponerTexto(dinero::formatearPesos(dinero::totalLinea(l.precioUnitario, l.cantidadMilesimas)));
            if (fila.menos)
                fila.menos->setEnabled(carrito.puedeDecrementar(l.productoId));
        }
        // The warning shows the stock and not the quantity, so it is remade only when the stock
        // changes or when it should appear or go. With a stock of 3, going from 2 to 4 creates it,
        // going on to 5 leaves it alone, and going back to 3 removes it.
        if (fila.stock != l.stockRegistrado || (fila.aviso != nullptr) !=
                                                   (l.stockRegistrado && *l.stockRegistrado < l.cantidadMilesimas))
            avisoStock(fila, l);
        // indexOf gives -1 for a row that is new to the layout. Take rows A, B, C with A gone from
        // the cart: B sits at 1 but belongs at 0, so it moves and the order is B, A, C; C then
        // moves to 1, giving B, C, A. The loop after this one takes A out.
        const int actual = _capaLineas->indexOf(fila.raiz);
        if (actual != pos) {
            if (actual >= 0)
                _capaLineas->removeWidget(fila.raiz);
            _capaLineas->insertWidget(pos, fila.raiz);
        }
        fila.raiz->show();
        quedan[l.productoId] = fila;
        ++pos;
    }
    // What is in the old map and not in the new one has left the cart. deleteLater keeps the row
    // alive until control is back in the event loop, because the click that led here may have come
    // from one of its own buttons.
    for (auto& [id, fila] : _filasLineas)
        if (fila.raiz && !quedan.count(id)) {
            _capaLineas->removeWidget(fila.raiz);
            fila.raiz->hide();
            fila.raiz->deleteLater();
            if (auto it = _cantidades.find(id); it != _cantidades.end()) {
                if (it->second)
                    it->second->aplicar = nullptr;
                _cantidades.erase(it);
            }
        }
    // From here on the map holds just the rows that are on screen.
    _filasLineas = std::move(quedan);
}

// Remakes the warning under a row from scratch. It serves new rows, from lineaVenta, and kept
// ones, from refrescarLineas, and stores the stock it was made for so that the latter can tell
// when it is out of date.
void PanelVenta::avisoStock(FilaLinea& fila, const LineaVenta& linea) {
    fila.stock = linea.stockRegistrado;
    delete fila.aviso.data();
    fila.aviso = nullptr;
    // The recorded stock is only a warning; it never blocks the sale.
    if (!linea.stockRegistrado || *linea.stockRegistrado >= linea.cantidadMilesimas)
        return;
    const double k = _k;
    auto* holder = new QWidget;
    auto* filaAviso = new QHBoxLayout(holder);
    filaAviso->setContentsMargins(px(16 * k), 0, px(16 * k), px(8 * k));
    auto* aviso = Etiqueta::alerta(QStringLiteral("Stock registrado: ") +
                                       dinero::formatearCantidadUnidad(*linea.stockRegistrado, linea.unidad),
                                   holder);
    aviso->setObjectName(QStringLiteral("avisoStock"));
    filaAviso->addWidget(aviso);
    filaAviso->addStretch(1);
    // The body is found by the object name lineaVenta gives it, and its layout must be the
    // vertical one made there. Position 1 lies between the row's grid at 0 and the divider, so the
    // warning appears above the dividing line.
    if (auto* capa = fila.destello ? fila.destello->findChild<QWidget*>(QStringLiteral("cuerpoLinea")) : nullptr)
        static_cast<QVBoxLayout*>(capa->layout())->insertWidget(1, holder);
    fila.aviso = holder;
}

// Builds the widgets of one cart line and enters its field in _cantidades. The caller inserts the
// returned row in the layout and keeps it in _filasLineas. The arrangement is read from
// _filasAnchas, which therefore has to be settled before this is called.
PanelVenta::FilaLinea PanelVenta::lineaVenta(const LineaVenta& linea) {
    // A copy, because the handlers below run long after the reference to the line may have stopped
    // being valid.
    const QString id = linea.productoId;
    // Looked up for the picture alone. Name, price, unit and SKU come from the cart line, so a
    // product that is not found still gets a complete row, just without an image.
    const std::optional<Producto> producto = AlcanceApp::leer(_estado).pos().productos().porId(id);
    const double k = _k;
    FilaLinea r;
    auto* marco = new QWidget;
    marco->setObjectName(QStringLiteral("cuerpoLinea"));
    auto* colM = new QVBoxLayout(marco);
    colM->setContentsMargins(0, 0, 0, 0);
    colM->setSpacing(0);
    auto* fila = new QWidget(marco);
    auto* rejilla = new QGridLayout(fila);
    rejilla->setHorizontalSpacing(0);
    rejilla->setVerticalSpacing(0);

    QWidget* imagen = nullptr;
    if (producto)
        imagen = new IconoProducto(producto->nombre, producto->categoria, producto->fotoPath, 36 * k, fila);
    auto* nombres = new QWidget(fila);
    auto* colN = new QVBoxLayout(nombres);
    colN->setContentsMargins(0, 0, 0, 0);
    colN->setSpacing(px(2 * k));
    auto* nombre = _texto(linea.nombre, 16, 600, colores::texto, nombres);
    nombre->setObjectName(QStringLiteral("nombreLinea"));
    nombre->setWordWrap(true);
    auto* detalle = _texto(dinero::formatearPesos(linea.precioUnitario) + QStringLiteral(" / ") +
                               linea.unidad.abreviatura + QStringLiteral(" · ") + linea.sku,
                           14, 400, colores::secundario, nombres);
    detalle->setWordWrap(true);  // a long unit name goes on to a second line instead of widening the line
    colN->addWidget(nombre);
    colN->addWidget(detalle);
    auto* quitar = _botonIcono(tarvo_iconos::cerrar, 22, colores::secundario, QStringLiteral("Quitar ") + linea.nombre, fila);
    quitar->setObjectName(QStringLiteral("quitarLinea"));
    connect(quitar, &QToolButton::clicked, this, [this, id] { errores::proteger([this, id] { quitarLinea(id); }); });

    // Stepper.
    auto* stepper = new QWidget(fila);
    auto* filaS = new QHBoxLayout(stepper);
    filaS->setContentsMargins(0, 0, 0, 0);
    filaS->setSpacing(px(6 * k));
    // Capturing by reference is fine for this helper, since it is called only inside this method.
    // The functions it hands over live longer, and those take id, signo and k by value.
    auto botonCantidad = [&](Icono icono, const QString& ayuda, int signo) {
        auto* b = _botonIcono(icono, 22, colores::texto, ayuda, stepper);
        b->setObjectName(signo < 0 ? QStringLiteral("restarUno") : QStringLiteral("sumarUno"));
        alAjustar(b, [b, k] {
            b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: %2px; }"
                                            " QToolButton:disabled { border-color: %3; }")
                                 .arg(colores::contorno.name())
                                 .arg(px(8 * k))
                                 .arg(colores::contornoDeshabilitado.name()));
            b->setFixedSize(px(44 * k), px(44 * k));
        });
        connect(b, &QToolButton::clicked, this, [this, id, signo] { errores::proteger([this, id, signo] { sumar(id, signo); }); });
        return b;
    };
    r.menos = botonCantidad(tarvo_iconos::menos, QStringLiteral("Restar uno"), -1);
    // The same test as in refrescarLineas, needed here too because a new row does not go through
    // the block for changed quantities.
    r.menos->setEnabled(AlcanceApp::leer(_estado).carrito().puedeDecrementar(id));
    filaS->addWidget(r.menos);
    auto* campo = new CampoCantidad(dinero::formatearCantidad(linea.cantidadMilesimas), stepper);
    campo->setObjectName(QStringLiteral("cantidad"));
    campo->setAlignment(Qt::AlignCenter);
    // Keeps other characters out while typing, but lets through an empty text or "1,,5";
    // aplicarCantidad decides whether it is a quantity. Accepting the empty text matters for
    // Enter, since a QLineEdit does not emit returnPressed while its validator rejects the
    // content.
    campo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9.,]*"))), campo));
    campo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    campo->setAccessibleName(QStringLiteral("Cantidad de ") + linea.nombre);
    // A unit of up to three characters, such as "kg", is shown inside the field. A longer one
    // would take the room of the figures and is left to the detail line, which shows it in both
    // cases.
    const QString sufijo = linea.unidad.abreviatura.size() <= 3 ? linea.unidad.abreviatura : QString();
    if (!sufijo.isEmpty()) {
        auto* dentro = new QHBoxLayout(campo);
        dentro->setContentsMargins(0, 0, px(8 * k), 0);
        dentro->addStretch(1);
        auto* etiquetaSufijo = _texto(sufijo, 13, 500, colores::secundario, campo);
        // A click on the unit then lands on the field below it.
        etiquetaSufijo->setAttribute(Qt::WA_TransparentForMouseEvents);
        dentro->addWidget(etiquetaSufijo);
    }
    QLineEdit* c = campo;
    // A quantity of many figures gets smaller letters rather than scrolling its first figures out of the field.
    auto letra = [c, k, sufijo] {
        // The room for the figures: field width less padding, unit and a small reserve. If px
        // leaves the numbers as they are at k = 1, that is 92 - 8 - 26 - 6 = 52 with a unit and 78
        // without.
        const int libre = px(92 * k) - 2 * px(4 * k) - (sufijo.isEmpty() ? 0 : px(26 * k)) - 6;
        int tam = px(18 * k);
        QFont f = fuente(18 * k, QFont::DemiBold);
        // Goes down one pixel at a time until the text fits or the size reaches px(11 * k). A text
        // still too long at that size scrolls as in an ordinary field.
        while (tam > px(11 * k) && QFontMetricsF(f).horizontalAdvance(c->text()) > libre)
            f.setPixelSize(--tam);
        c->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; font-weight: 600; min-height: %2px; padding: 0 %3px; }")
                             .arg(tam)
                             .arg(px(40 * k))
                             .arg(px(4 * k)));
    };
    alAjustar(c, [c, k, sufijo, letra] {
        c->setFixedWidth(px(92 * k));
        // The right margin keeps the figures off the unit drawn inside the field; the smaller left
        // one applies with a unit only, as the text is centred.
        c->setTextMargins(sufijo.isEmpty() ? 0 : px(4 * k), 0, sufijo.isEmpty() ? 0 : px(22 * k), 0);
        letra();
    });
    // textChanged also fires for setText, so quantities written by the buttons or by a scan are
    // fitted like typed ones.
    connect(c, &QLineEdit::textChanged, c, [letra] { letra(); });
    // The field keeps the function in aplicar, which could be called when the panel is already
    // gone. The QPointer is null by then and the call does nothing.
    QPointer<PanelVenta> yo(this);
    campo->aplicar = [yo, id] {
        if (yo)
            errores::proteger([&] { yo->aplicarCantidad(id); });
    };
    // Enter applies (through the focus leaving the field) and goes back to the search.
    connect(campo, &QLineEdit::returnPressed, this, [this] { emit pideBuscador(); });
    // One field per product: when a row is built again, its new field takes the place of the old
    // one under the same id.
    _cantidades[id] = campo;
    filaS->addWidget(campo);
    filaS->addWidget(botonCantidad(tarvo_iconos::mas, QStringLiteral("Sumar uno"), +1));

    r.total = new TextoCifras(dinero::formatearPesos(dinero::totalLinea(linea.precioUnitario, linea.cantidadMilesimas)),
                              18 * k, QFont::Bold, colores::texto, fila);
    r.total->setObjectName(QStringLiteral("totalLinea"));
    r.total->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
    r.total->ponerEncoger(true);

    // Arrangement by the width the line gets.
    const bool ancha = _filasAnchas.value_or(true);
    // Columns are counted as they are used, because the picture may be missing. With it, names go
    // in column 2, the stepper in 4, the total in 5 and the close button in 6; without it, these
    // are 0, 2, 3 and 4. The names take the spare width.
    if (ancha) {
        rejilla->setContentsMargins(px(16 * k), px(6 * k), px(4 * k), px(6 * k));
        int col = 0;
        if (imagen) {
            rejilla->addWidget(imagen, 0, col++, Qt::AlignVCenter);
            rejilla->setColumnMinimumWidth(col++, px(10 * k));
        }
        rejilla->addWidget(nombres, 0, col, Qt::AlignVCenter);
        rejilla->setColumnStretch(col++, 1);
        rejilla->setColumnMinimumWidth(col++, px(8 * k));
        rejilla->addWidget(stepper, 0, col++, Qt::AlignVCenter);
        // The same width in each row keeps the totals in one column.
        r.total->setFixedWidth(px(104 * k));
        rejilla->addWidget(r.total, 0, col++, Qt::AlignVCenter);
        rejilla->addWidget(quitar, 0, col++, Qt::AlignVCenter);
    } else {
        rejilla->setContentsMargins(px(20 * k), px(10 * k), px(8 * k), px(10 * k));
        if (imagen) {
            rejilla->addWidget(imagen, 0, 0, Qt::AlignTop);
            rejilla->setColumnMinimumWidth(1, px(12 * k));
        }
        // The names span columns 2 and 3, and column 3 takes the spare width. The second row spans
        // all five columns, and its total has no fixed width, so it can use the free space beside
        // the stepper.
        rejilla->addWidget(nombres, 0, 2, 1, 2, Qt::AlignTop);
        rejilla->addWidget(quitar, 0, 4, Qt::AlignTop);
        rejilla->setRowMinimumHeight(1, px(6 * k));
        auto* segunda = new QHBoxLayout;
        segunda->addWidget(stepper);
        segunda->addStretch(1);
        segunda->addWidget(r.total);
        segunda->addSpacing(px(12 * k));
        rejilla->addLayout(segunda, 2, 0, 1, 5);
        rejilla->setColumnStretch(3, 1);
    }
    colM->addWidget(fila);
    auto* filaDiv = new QHBoxLayout;
    filaDiv->setContentsMargins(px(20 * k), 0, px(20 * k), 0);
    filaDiv->addWidget(comunes::divisor(marco));
    colM->addLayout(filaDiv);

    auto* destello = new Destello(linea.cantidadMilesimas, marco);
    // The second argument is true just for the product last given to agregado, so the other rows
    // are not announced as new when they are built.
    auto* aparece = new Aparece(destello, _ultimoAgregado == id, _columnaLineas);
    aparece->setObjectName(QStringLiteral("linea_") + linea.sku);
    r.raiz = aparece;
    r.destello = destello;
    r.cantidad = linea.cantidadMilesimas;
    // Has to come after r.destello is set, because avisoStock looks for the row's body through it.
    avisoStock(r, linea);
    return r;
}

// Gives null both for a product without a row and for a field that has already been destroyed, so
// callers need a single check.
QLineEdit* PanelVenta::cantidadDe(const QString& productoId) const {
    auto it = _cantidades.find(productoId);
    return it != _cantidades.end() ? it->second.data() : nullptr;
}

// Drops every row, so the next refrescarLineas builds them all again. Rows are hidden while
// aplicar is still in place: the field being typed in loses the focus and applies its text.
// aplicar is cut afterwards, as the fields live on until deleteLater takes effect.
void PanelVenta::limpiarCantidades() {
    for (auto& [id, fila] : _filasLineas)
        if (fila.raiz) {
            _capaLineas->removeWidget(fila.raiz);
            fila.raiz->hide();
            fila.raiz->deleteLater();
        }
    _filasLineas.clear();
    for (auto& [id, campo] : _cantidades)
        if (campo)
            campo->aplicar = nullptr;
    _cantidades.clear();
}

// The field is cut off first, so text half typed in it is not applied to a line being removed. The
// row itself stays until the next refrescarLineas, which no longer finds the product in the cart.
void PanelVenta::quitarLinea(const QString& productoId) {
    if (auto it = _cantidades.find(productoId); it != _cantidades.end()) {
        if (it->second)
            it->second->aplicar = nullptr;
        _cantidades.erase(it);
    }
    AlcanceApp::leer(_estado).carrito().quitar(productoId);
    emit carritoCambiado();
}

void PanelVenta::sumar(const QString& productoId, int signo) {
    Carrito& carrito = AlcanceApp::leer(_estado).carrito();
    if (signo > 0)
        carrito.incrementar(productoId);
    else if (carrito.puedeDecrementar(productoId))
        carrito.decrementar(productoId);
    // The text is taken from the cart after the change and replaces anything half typed. As it
    // then matches the cart, aplicarCantidad has nothing to do when the field loses the focus.
    for (const LineaVenta& l : carrito.lineas)
        if (l.productoId == productoId)
            if (QLineEdit* c = cantidadDe(productoId))
                c->setText(dinero::formatearCantidad(l.cantidadMilesimas));
    emit carritoCambiado();
}

// Takes a typed quantity from the field to the cart. The text must parse for the unit, stay within
// the largest quantity and leave a total that adds up; whichever test fails, a message is shown,
// the cart stays as it was and the field goes back to the cart's figure.
void PanelVenta::aplicarCantidad(const QString& productoId) {
    Carrito& carrito = AlcanceApp::leer(_estado).carrito();
    const LineaVenta* linea = nullptr;
    for (const LineaVenta& l : carrito.lineas)
        if (l.productoId == productoId)
            linea = &l;
    QLineEdit* campo = cantidadDe(productoId);
    // The line may have left the cart while its field was still on screen, for example when vaciar
    // empties the cart and the row then loses the focus.
    if (!linea || !campo)
        return;
    const QString actual = dinero::formatearCantidad(linea->cantidadMilesimas);
    // Leaving a field without changing it ends here, so passing through the fields with Tab emits
    // no signal.
    if (campo->text() == actual)
        return;
    const Unidad unidad = linea->unidad;
    const std::optional<qint64> q = dinero::parsearCantidad(campo->text(), unidad);
    if (!q) {
        comunes::mostrarMensaje(this,
                                unidad.decimales
                                    ? QStringLiteral("Cantidad no válida. Usa hasta 3 decimales, por ejemplo 1,5.")
                                    : QStringLiteral("Cantidad no válida. ") + unidad.nombre +
                                          QStringLiteral(" solo admite números enteros."),
                                true);
        campo->setText(actual);
        return;
    }
    // The largest quantity itself is accepted; only what lies above it is refused.
    if (*q > lector::maximaCantidad()) {
        comunes::mostrarMensaje(this, QStringLiteral("Esa cantidad es demasiado grande. Revísala."), true);
        campo->setText(actual);
        return;
    }
    // Refused as a whole, so the line and the footer always show the cart's real figures.
    if (const auto desborde = desbordeConCantidad(carrito, productoId, *q)) {
        comunes::mostrarMensaje(this, *desborde, true);
        campo->setText(actual);
        return;
    }
    carrito.fijarCantidad(productoId, *q);
    // Writes the quantity back in the cart's own format, so the next loss of focus finds equal
    // texts and stops early.
    campo->setText(dinero::formatearCantidad(*q));
    // The line's total and the footer are still the old ones at this point; the next refrescar
    // notices that the row's stored quantity differs and updates them.
    emit cantidadFijada();
}

// Returns true when it has thrown the rows away, which means the caller has to refresh the panel
// or the lines stay blank. The first call, with _filasAnchas still empty, and a cart without rows
// both return false, as there is nothing to draw again.
bool PanelVenta::ponerAnchoAlcanza(bool alcanza) {
    // Cart rows have a wide and a narrow arrangement; crossing the width between them draws them again
    // (a field being typed in loses the focus first, which applies what was typed).
    _anchoAlcanza = alcanza;
    const bool ancha = lineasAnchas();
    const bool otraVez = _filasAnchas && *_filasAnchas != ancha && !_filasLineas.empty();
    if (otraVez)
        limpiarCantidades();
    _filasAnchas = ancha;
    return otraVez;
}

// Has to be called before the refresh that follows an addition: lineaVenta compares
// _ultimoAgregado when it builds the row. If the product already has a row, its field gets the new
// quantity here, because refrescarLineas does not write it.
void PanelVenta::agregado(const LineaVenta& linea) {
    _ultimoAgregado = linea.productoId;
    if (auto it = _cantidades.find(linea.productoId); it != _cantidades.end() && it->second)
        it->second->setText(dinero::formatearCantidad(linea.cantidadMilesimas));
}

// The reverse of cantidadDe: finds the product whose quantity field this widget is, or nothing if
// it is some other widget.
std::optional<QString> PanelVenta::lineaDeCampo(const QWidget* campo) const {
    for (const auto& [id, c] : _cantidades)
        if (c == campo)
            return id;
    return std::nullopt;
}

// Throws away what was typed and not applied, putting the cart's quantity back in the fields. The
// cart does not change.
void PanelVenta::reponerCantidades() {
    for (const LineaVenta& l : AlcanceApp::leer(_estado).carrito().lineas)
        if (auto it = _cantidades.find(l.productoId); it != _cantidades.end() && it->second)
            it->second->setText(dinero::formatearCantidad(l.cantidadMilesimas));
}

// -------------------------------------------------------------------------------------------- empty sale
namespace {
// Tiles of the most sold made per call while the register is built by pieces.
constexpr qsizetype kVendidosPorParte = 2;
}  // namespace

// Returns content without a parent, which refrescarLineas keeps in _vacioPorPoner until ponerVacio
// places it. The hints are made at once; the tiles come from hacerVendidos, now or in later calls.
QWidget* PanelVenta::ventaVacia(const QList<Producto>& vendidos) {
    const double k = _k;
    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(px(20 * k), px(24 * k), px(20 * k), px(16 * k));
    col->setSpacing(0);
    auto* cuadro = new QLabel(contenido);
    cuadro->setFixedSize(px(64 * k), px(64 * k));
    cuadro->setAlignment(Qt::AlignCenter);
    cuadro->setPixmap(iconos::pixmap(tarvo_iconos::escaner, px(34 * k), Colores::marca()));
    cuadro->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(Colores::marcaSuave().name()).arg(px(18 * k)));
    col->addWidget(cuadro, 0, Qt::AlignHCenter);
    col->addSpacing(px(14 * k));
    auto* titulo = _texto(QStringLiteral("Escanea o busca un producto"), 18, 600, colores::texto, contenido);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setWordWrap(true);
    col->addWidget(titulo);
    col->addSpacing(px(4 * k));
    auto* ayuda = _texto(QStringLiteral("Pasa el código por el lector, escribe en el buscador o toca un producto."), 15,
                         400, colores::secundario, contenido);
    ayuda->setAlignment(Qt::AlignCenter);
    ayuda->setWordWrap(true);
    col->addWidget(ayuda);
    col->addSpacing(px(14 * k));
    auto* atajos = new QWidget(contenido);
    auto* fluida = new DisposicionFluida(14 * k, 8 * k, false, atajos);
    // These are labels for the eye; no key is bound here.
    fluida->addWidget(new Atajo(QStringLiteral("F2"), QStringLiteral("Buscar"), k, atajos));
    fluida->addWidget(new Atajo(QStringLiteral("F4"), QStringLiteral("Cobrar"), k, atajos));
    fluida->addWidget(new Atajo(QStringLiteral("Esc"), QStringLiteral("Limpiar"), k, atajos));
    atajos->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    col->addWidget(atajos, 0, Qt::AlignHCenter);
    if (!vendidos.isEmpty()) {
        col->addSpacing(px(24 * k));
        col->addWidget(_texto(QStringLiteral("Lo más vendido"), 16, 600, colores::texto, contenido));
        col->addSpacing(px(8 * k));
        auto* rejilla = new QGridLayout;
        rejilla->setSpacing(px(8 * k));
        rejilla->setColumnStretch(0, 1);
        rejilla->setColumnStretch(1, 1);
        col->addLayout(rejilla);
        // The content, its grid and the list are remembered because hacerVendidos may go on adding
        // tiles after this method has returned. The counter starts at 0 with the new grid.
        _contenidoVacio = contenido;
        _rejillaVendidos = rejilla;
        _vendidosPorHacer = vendidos;
        _vendidosHechos = 0;
        // While building by pieces no tile is made yet, and the full list waits for
        // seguirVendidos.
        hacerVendidos(_porPartes ? 0 : _vendidosPorHacer.size());
    }
    col->addStretch(1);
    return contenido;
}

// Does nothing when no content is waiting, so refrescarLineas can call it freely, even with lines
// in the cart.
void PanelVenta::ponerVacio() {
    if (!_vacioPorPoner)
        return;
    QWidget* contenido = _vacioPorPoner;
    // From setWidget on, the scroll area owns the content. If the pointer were kept, desarmar or
    // the destructor would delete content that is in use.
    _vacioPorPoner = nullptr;
    auto* desplaza = area_desplazable::vertical();
    desplaza->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
    _vacio->layout()->addWidget(desplaza);
}

// The next `cuantos` tiles of the most sold, two a row.
void PanelVenta::hacerVendidos(qsizetype cuantos) {
    // Without content there is nowhere to hang the tiles. Emptying the list also lets
    // seguirVendidos report that the work is over.
    if (!_contenidoVacio) {
        _vendidosPorHacer.clear();
        return;
    }
    for (qsizetype n = 0; n < cuantos && !_vendidosPorHacer.isEmpty(); ++n) {
        const Producto p = _vendidosPorHacer.takeFirst();
        auto* tile = new TileVendido(p, _k, _contenidoVacio);
        tile->setObjectName(QStringLiteral("masVendido_") + p.sku);
        // The handler holds its own copy of the product, as the list it came from is used up.
        connect(tile, &QAbstractButton::clicked, this, [this, p] { errores::proteger([this, p] { emit productoElegido(p); }); });
        // The running count gives the cell: tile 0 goes to row 0, column 0; tile 1 to row 0,
        // column 1; tile 2 to row 1, column 0. It carries on from one call to the next, so pieces
        // join without gaps.
        _rejillaVendidos->addWidget(tile, _vendidosHechos / 2, _vendidosHechos % 2);
        ++_vendidosHechos;
    }
}

// Does one small step per call and returns false when nothing is left. With five best sellers the
// first call places the content, the next three add 2, 2 and 1 tiles, and the fifth returns false.
bool PanelVenta::seguirVendidos() {
    if (_vacioPorPoner) {
        ponerVacio();
        return true;
    }
    if (_vendidosPorHacer.isEmpty())
        return false;
    hacerVendidos(kVendidosPorParte);
    return true;
}

// ------------------------------------------------------------------------------------------------ customer
void PanelVenta::refrescarCliente() {
    const std::optional<Cliente>& cliente = AlcanceApp::leer(_estado).carrito().cliente;
    // The flag is needed besides the comparison: a sale without a customer equals the initial
    // empty _clienteMostrado, and the row would not be built the first time.
    if (_clienteHecho && cliente == _clienteMostrado)
        return;
    _clienteHecho = true;
    _clienteMostrado = cliente;
    // The old row goes whole, since the two versions, with and without a customer, share no
    // widgets.
    comunes::vaciarCapa(_filaCliente->layout());
    const double k = _k;
    auto* fila = new QWidget(_filaCliente);
    auto* capa = new QHBoxLayout(fila);
    capa->setSpacing(px(10 * k));
    if (!cliente) {
        capa->setContentsMargins(px(20 * k), px(6 * k), px(12 * k), px(6 * k));
        capa->addWidget(new VistaIcono(tarvo_iconos::personaContorno, 24 * k, colores::secundario, fila));
        capa->addWidget(_texto(QStringLiteral("Sin cliente"), 16, 400, colores::secundario, fila), 1);
        auto* b = _botonContorno(QStringLiteral("Cliente"), tarvo_iconos::personaAgregar, fila);
        b->setObjectName(QStringLiteral("botonCliente"));
        connect(b, &QPushButton::clicked, this, [this] { errores::lanzar(elegirCliente()); });
        capa->addWidget(b);
    } else {
        fila->setAutoFillBackground(true);
        fila->setStyleSheet(QStringLiteral("background: %1;").arg(colores::infoFondo.name()));
        capa->setContentsMargins(px(20 * k), px(6 * k), px(8 * k), px(6 * k));
        capa->addWidget(new VistaIcono(tarvo_iconos::persona, 24 * k, colores::infoTexto, fila));
        auto* col = new QVBoxLayout;
        col->setSpacing(0);
        col->addWidget(_texto(QStringLiteral("Cliente"), 13, 400, colores::secundario, fila));
        // One line, ended with an ellipsis when long: "Cambiar" and the close button keep their room.
        auto* nombre = comunes::textoAcotado(cliente->nombre, 1, fila);
        estiloTexto(nombre, 17 * k, 700, colores::texto);
        nombre->setObjectName(QStringLiteral("nombreCliente"));
        col->addWidget(nombre);
        capa->addLayout(col, 1);
        auto* cambiar = new QPushButton(QStringLiteral("Cambiar"), fila);
        cambiar->setProperty("tipo", "texto");
        cambiar->setFocusPolicy(Qt::TabFocus);
        connect(cambiar, &QPushButton::clicked, this, [this] { errores::lanzar(elegirCliente()); });
        capa->addWidget(cambiar);
        auto* quitar = _botonIcono(tarvo_iconos::cerrar, 22, colores::secundario, QStringLiteral("Quitar cliente"), fila);
        quitar->setObjectName(QStringLiteral("quitarCliente"));
        // Unlike the choice of a customer, which elegirCliente writes in the cart, the removal is
        // left to the receiver of pideQuitarCliente.
        connect(quitar, &QToolButton::clicked, this, [this] { errores::proteger([this] { emit pideQuitarCliente(); }); });
        capa->addWidget(quitar);
    }
    _filaCliente->layout()->addWidget(fila);
}

QCoro::Task<void> PanelVenta::elegirCliente() {
    // Held across the wait, because the panel can be destroyed while the dialog is open. After
    // co_await no member may be used until this has been checked.
    std::weak_ptr<bool> vivo = _vivo;
    auto eleccion = DialogoElegirCliente::elegir(this, AlcanceApp::leer(_estado));
    const std::optional<Cliente> cliente = co_await eleccion;
    if (vivo.expired())
        co_return;
    // Closing the dialog without a choice leaves the sale's customer as it was. Either way the
    // focus is asked back for the search.
    if (cliente) {
        AlcanceApp::leer(_estado).carrito().cliente = *cliente;
        emit carritoCambiado();
    }
    emit pideBuscador();
}


// ------------------------------------------------------------------------------------------------ empty
QCoro::Task<void> PanelVenta::vaciar() {
    // The same guard as in elegirCliente, for the time the question is open.
    std::weak_ptr<bool> vivo = _vivo;
    auto pregunta = comunes::confirmar(this, QStringLiteral("Vaciar"),
                                       QStringLiteral("Se quitarán todos los productos (y el cliente) de la venta actual."),
                                       QStringLiteral("Vaciar venta"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (vivo.expired() || !si)
        co_return;
    Carrito& carrito = AlcanceApp::leer(_estado).carrito();
    // The cart is emptied before the rows are dropped. A field that loses the focus in
    // limpiarCantidades then finds no line in aplicarCantidad, and its text is not applied.
    carrito.lineas.clear();
    carrito.cliente.reset();
    limpiarCantidades();
    emit carritoCambiado();
    emit pideBuscador();
}

