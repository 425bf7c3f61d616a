// The register's frame: size steps, layout, keys, the scanner, the search field, the catalogue column and the
// one way products are added to the sale.
#include "pantallas/tarvo.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/marco.h"
#include "pantallas/producto_nuevo.h"
#include "pos.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/fila_deslizable.h"
#include "widgets/icono_producto.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Runs during static initialisation, before main: the lambda puts the factory for this section
// into the table that marco::pantallas() returns, and the constant exists only so that the lambda
// is executed. The factory creates the screen without a parent, so its caller has to give it one
// or delete it.
const bool registradaTarvo = [] {
    marco::pantallas()[Seccion::tarvo] = [](EstadoApp& e) -> QWidget* { return new PantallaTarvo(e); };
    return true;
}();

// The product grid: columns of cards at most 300 px wide, 12 px apart, each 128 px tall.
class CapaRejilla : public QLayout {
public:
    explicit CapaRejilla(double k, QWidget* padre) : QLayout(padre), _k(k) { setContentsMargins(0, 0, 0, 0); }
    // QLayout does not delete its own items, so they are taken out until takeAt returns null.
    // Deleting an item leaves its widget alone; the cards belong to their parent widget.
    ~CapaRejilla() override {
        while (auto* i = takeAt(0))
            delete i;
    }
    void addItem(QLayoutItem* i) override { _items.append(i); }
    int count() const override { return static_cast<int>(_items.size()); }
    // A null answer for an index out of range is part of the QLayout contract: Qt and the loops in
    // this screen walk or empty a layout until they get one.
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < _items.size() ? _items.at(i) : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the placement: the height comes from the same arithmetic that later sets the
    // geometries, so the scroll area reserves exactly what the cards take up.
    int heightForWidth(int ancho) const override { return disponer(QRect(0, 0, ancho, 0), false); }
    QSize sizeHint() const override { return {px(300 * _k), heightForWidth(px(300 * _k))}; }
    QSize minimumSize() const override { return {px(120 * _k), 0}; }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        disponer(r, true);
    }

private:
    // Works out columns, cell width and rows for the given rectangle, moves the items only when
    // aplicar is set, and returns the total height. An empty grid has height 0; without that early
    // return the formula at the end would give minus one gap.
    int disponer(const QRect& r, bool aplicar) const {
        if (_items.isEmpty())
            return 0;
        const double hueco = pxf(12 * _k), maximo = pxf(300 * _k), alto = pxf(128 * _k);
        const double ancho = std::max(1, r.width());
        // The fewest columns that keep a card within the maximum width. With lengths taken as
        // plain pixels, 924 gives (924 + 12) / 312 = 3 columns of 300, and 925 gives 4 columns of
        // 222.25. The 1e-9 keeps rounding noise in an exact fit from adding a column.
        const int columnas = std::max(1, static_cast<int>(std::ceil((ancho + hueco) / (maximo + hueco) - 1e-9)));
        const double celda = (ancho - hueco * (columnas - 1)) / columnas;
        // Integer division rounded up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
        const int filas = static_cast<int>((_items.size() + columnas - 1) / columnas);
        if (aplicar)
            for (int i = 0; i < _items.size(); ++i) {
                const int f = i / columnas, c = i % columnas;
                const double x = r.x() + c * (celda + hueco), y = r.y() + f * (alto + hueco);
                // Both edges are rounded from the exact position, so errors do not add up along a
                // row: cells of 222.25 come out 222 or 223 px wide and the last one still ends at
                // the right edge. The -1 is there because a QRect made from two points includes
                // its bottom right corner.
                _items[i]->setGeometry(QRect(QPoint(std::lround(x), std::lround(y)),
                                             QPoint(std::lround(x + celda) - 1, std::lround(y + alto) - 1)));
            }
        // There is one gap fewer than there are rows: 3 rows give 3 * 128 + 2 * 12 = 408.
        return static_cast<int>(std::lround(filas * alto + (filas - 1) * hueco));
    }
    QList<QLayoutItem*> _items;
    double _k;
};

// Climbs from the widget through its parents, because the focus can be on a child inside an
// editor. A null widget, meaning nothing has the focus, gives false.
bool esCampoDeTexto(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return true;
    return false;
}

// Uses the time stamped on the event and not the time it is handled, so a busy event loop does not
// stretch the gaps between keys by which a scanner is told from a person.
LectorCodigos::Momento momentoDe(const QKeyEvent* e) {
    return std::chrono::duration_cast<LectorCodigos::Momento>(std::chrono::milliseconds(e->timestamp()));
}
}  // namespace

// ------------------------------------------------------------------------------------------- PantallaTarvo
PantallaTarvo::PantallaTarvo(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("pantallaTarvo"));
    setFocusPolicy(Qt::NoFocus);
    // A change this screen made itself (the cart) was redrawn at once; the refresh it also asks for finds
    // nothing new then and is skipped.
    AlcanceApp::de(estado, this, [this] {
        // refrescar stores the notice count it started with in _avisosVistos; an equal count means
        // the screen already shows this state.
        if (_est().avisos() != _avisosVistos)
            refrescar();
    });
    _construir();
    // The scanner sees every key before the focused field does, for as long as the register exists.
    qApp->installEventFilter(this);
    // Lengths are taken when the widgets are built: a change of the interface scale (the zoom) builds them again,
    // once the change is over.
    alAjustar(this, [this] {
        if (!_contenido || std::abs(Escala::instancia().valor() - _escalaConstruida) < 1e-9)
            return;
        QPointer<PantallaTarvo> yo(this);
        QTimer::singleShot(0, this, [yo] {
            // Checked again because several scale changes may each have queued a call: the first
            // one rebuilds and records the new scale, and the rest find nothing to do.
            if (!yo || std::abs(Escala::instancia().valor() - yo->_escalaConstruida) < 1e-9)
                return;
            errores::proteger([&] {
                // The step is chosen with the room measured last time and set before building, so
                // the widgets are made with it. _medir then measures under the new scale and
                // builds once more only if that leads to another step.
                const double paso = yo->_tamano();
                yo->_k = paso;
                yo->_construir();
                yo->_medir();
            }, false);
        });
    });
}

PantallaTarvo::~PantallaTarvo() {
    *_vivo = false;
    qApp->removeEventFilter(this);
}

double PantallaTarvo::d(double n) const { return pxf(n * _k); }

QLabel* PantallaTarvo::_texto(const QString& t, double tamano, int peso, QColor color, QWidget* padre) {
    auto* l = new QLabel(t, padre);
    // Plain text, so that a caption containing markup characters is shown as written and not
    // interpreted by QLabel.
    l->setTextFormat(Qt::PlainText);
    estiloTexto(l, tamano * _k, peso, color);
    return l;
}

QToolButton* PantallaTarvo::_botonIcono(Icono icono, double tamano, QColor color, const QString& ayuda,
                                        QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setFocusPolicy(Qt::TabFocus);
    // Copied, so the callback keeps the step this button was built with; a change of step does not
    // resize the button but replaces it through _construir.
    const double k = _k;
    alAjustar(b, [b, icono, tamano, color, k] {
        b->setIcon(iconos::qicon(icono, px(tamano * k), color));
        b->setIconSize(QSize(px(tamano * k), px(tamano * k)));
        // The clickable area stays at least 44 units a side however small the icon is.
        b->setMinimumSize(px(44 * k), px(44 * k));
    });
    return b;
}

QPushButton* PantallaTarvo::_botonContorno(const QString& t, std::optional<Icono> icono, QWidget* padre) {
    auto* b = new QPushButton(t, padre);
    b->setProperty("tipo", "contorno");
    b->setFocusPolicy(Qt::TabFocus);
    const double k = _k;
    alAjustar(b, [b, icono, k] {
        if (icono) {
            b->setIcon(iconos::qicon(*icono, px(20 * k), colores::texto));
            b->setIconSize(QSize(px(20 * k), px(20 * k)));
        }
        // The focus ring is 2 px wider than the border: the padding gives those pixels up, so the caption keeps
        // the room the button was measured for.
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: %1px; min-height: %2px; padding: 0 %3px; }"
                                        " QPushButton:focus { padding: 0 %4px; }")
                             .arg(px(16 * k))
                             .arg(px(48 * k))
                             .arg(px(14 * k))
                             .arg(std::max(0, px(14 * k) - 2)));
    });
    return b;
}

// Replaces the whole content with widgets made for the current _k and scale. The order matters:
// typed text and focus are saved, the old tree is deleted, the new one is built and filled, then
// laid out and refreshed, and the focus goes back last because the quantity fields exist again
// only after the refresh.
void PantallaTarvo::_construir() {
    // While this is set, refrescar and the search field's textChanged handler return at once, so
    // nothing is drawn into a half-built tree.
    _construyendo = true;
    // What was typed survives a change of size step.
    if (_buscar)
        _textoBuscar = _buscar->text();
    if (_campoRecibido)
        _textoRecibido = recibido()->text();
    if (_campoFondo)
        _textoFondo = fondo()->text();
    // So does where the cashier was typing: the focused field with its cursor and selection, and a quantity
    // typed but not yet applied (it applies when its field loses the focus, which a deletion does not count as).
    QWidget* enfocado = QApplication::focusWidget();
    // False on the first build, when there is no content yet, and also when nothing has the focus,
    // since isAncestorOf answers false for null.
    const bool teniaFoco = _contenido && _contenido->isAncestorOf(enfocado);
    QString cantidadEnfocada, textoCantidad, nombreEnfocado;
    QByteArray claseEnfocada;
    int cursor = -1, inicioSeleccion = -1, largoSeleccion = 0;
    if (teniaFoco) {
        for (const auto& [id, campo] : _cantidades)
            if (campo == enfocado) {
                cantidadEnfocada = id;
                textoCantidad = campo->text();
                // The callback is removed before the field is deleted, so the old field cannot
                // apply the half-typed quantity during the rebuild; the text is carried over to
                // the new field instead.
                campo->aplicar = nullptr;
            }
        if (auto* e = qobject_cast<QLineEdit*>(enfocado)) {
            cursor = e->cursorPosition();
            inicioSeleccion = e->selectionStart();
            largoSeleccion = e->selectionLength();
        }
        nombreEnfocado = enfocado->objectName();
        claseEnfocada = enfocado->metaObject()->className();
    }
    // Where the focus was, for the switch further down: 0 outside the content, 1 search, 2
    // recibido, 3 fondo, 4 a cart quantity, 5 any other widget. It has to be settled here, while
    // the old widgets can still be compared.
    const int rolEnfocado = !teniaFoco                                        ? 0
                            : enfocado == _buscar                             ? 1
                            : _campoRecibido && enfocado == recibido()        ? 2
                            : _campoFondo && enfocado == fondo()              ? 3
                            : !cantidadEnfocada.isEmpty()                     ? 4
                                                                              : 5;
    // Deletes at once, not later: a handler of a widget inside the content must not reach this
    // directly, which is why the size buttons go through a timer. After this line enfocado may
    // point to a destroyed widget, so only the values saved above are used.
    delete _contenido;
    _filasLineas.clear();
    _cantidades.clear();
    // These flags and the keys below remember what has already been drawn so that it can be
    // skipped. They described the old widgets; left as they were, the refresh would find nothing
    // changed and leave the new ones empty.
    _chipsHechos = _rejillaHecha = _clienteHecho = _vacioHecho = false;
    _productosMostrados.clear();
    _claveVacio.clear();
    _sugeridosPara = -1;
    _claveResultado.clear();
    _claveAvisoMedio.clear();
    _vistaListaActual = nullptr;
    _botonNuevaVenta = nullptr;

    // The scale callback in the constructor compares against this value to decide whether a
    // rebuild is due.
    _escalaConstruida = Escala::instancia().valor();
    _contenido = new QWidget(this);
    _contenido->setObjectName(QStringLiteral("contenidoTarvo"));
    auto* fila = new QHBoxLayout(_contenido);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(px(20 * _k));
    _columnaCatalogo = _catalogo();
    fila->addWidget(_columnaCatalogo, 1);

    _pila = new QStackedWidget(_contenido);
    _pila->setObjectName(QStringLiteral("panelDerecho"));
    _paginaVenta = new Panel(_vistaVenta(), 0.0);
    _paginaCobro = new Panel(_vistaCobro(), 0.0);
    // Starts empty; _refrescarPanel puts a view in it once there is a finished sale to show.
    _paginaLista = new Panel(nullptr, 0.0);
    _paginaLista->layout()->setContentsMargins(0, 0, 0, 0);
    _paginaSinTurno = new Panel(_sinTurno(), 20 * _k);
    _pila->addWidget(_paginaVenta);
    _pila->addWidget(_paginaCobro);
    _pila->addWidget(_paginaLista);
    _pila->addWidget(_paginaSinTurno);
    _derecha = _pila;
    fila->addWidget(_pila);

    // Set while _construyendo still holds, so the text change draws nothing by itself; the refresh
    // below draws the grid once with this text.
    _buscar->setText(_textoBuscar);
    if (_campoRecibido)
        recibido()->setText(_textoRecibido);
    if (_campoFondo)
        fondo()->setText(_textoFondo);
    // Has to be lowered before refrescar, which otherwise returns without drawing.
    _construyendo = false;
    _colocar();
    // A child created after its parent is already on screen stays hidden until it is shown
    // explicitly.
    _contenido->show();
    refrescar();
    if (!teniaFoco)
        return;
    QWidget* destino = nullptr;
    switch (rolEnfocado) {
    case 1: destino = _buscar; break;
    case 2: destino = recibido(); break;
    case 3: destino = fondo(); break;
    case 4:
        // The field is looked up by product id, and is null if the line is no longer in the cart;
        // the fallback below then picks the target. The text put back is still unapplied, as it
        // was before.
        if (QLineEdit* c = cantidadDe(cantidadEnfocada)) {
            c->setText(textoCantidad);
            destino = c;
        }
        break;
    default:
        // A button or a view: the one of the same name and kind in the new widgets, when it shows.
        for (QWidget* w : _contenido->findChildren<QWidget*>(nombreEnfocado))
            if (!nombreEnfocado.isEmpty() && claseEnfocada == w->metaObject()->className() && w->isVisibleTo(this) &&
                w->focusPolicy() != Qt::NoFocus)
                destino = w;
        break;
    }
    // When the same widget no longer exists or is hidden, the focus goes where the mode needs it:
    // the new sale button after a sale, the received amount when charging in cash, and otherwise
    // the search field.
    if (!destino || !destino->isVisibleTo(this))
        destino = _modo == Modo::lista && _botonNuevaVenta                          ? _botonNuevaVenta.data()
                  : _modo == Modo::cobro && _medio == MedioPago::efectivo && recibido() ? static_cast<QWidget*>(recibido())
                                                                                          : _buscar;
    destino->setFocus(Qt::OtherFocusReason);
    // Only the text fields, roles 1 to 4, get their cursor or selection back. The position is
    // capped at the text length, because the fallback may have led to a field with a shorter text:
    // position 5 in a text of 3 becomes 3.
    if (auto* e = qobject_cast<QLineEdit*>(destino); e && rolEnfocado >= 1 && rolEnfocado <= 4) {
        if (largoSeleccion > 0)
            e->setSelection(inicioSeleccion, largoSeleccion);
        else if (cursor >= 0)
            e->setCursorPosition(std::min<int>(cursor, e->text().size()));
    }
}

// ---------------------------------------------------------------------------------------- size and layout
double PantallaTarvo::_tamano() {
    const double guardado = _est().pos().tamanoVenta();
    double r = kPasos[0];
    for (double paso : kPasos)
        if (paso <= guardado + 1e-9 && (paso <= 1.0 + 1e-9 || paso <= _cabe + 1e-9))
            r = paso;
    return r;
}

// Looks for the neighbour of the step in use, which may be smaller than the stored one. There is
// none past either end of kPasos, nor when a step above 1.0 does not fit the window. The
// comparisons allow 1e-9 because the steps are floating point.
std::optional<double> PantallaTarvo::_otroTamano(int offset) {
    const double actual = _tamano();
    constexpr int n = sizeof(kPasos) / sizeof(kPasos[0]);
    int i = 0;
    for (int j = 0; j < n; ++j)
        if (std::abs(kPasos[j] - actual) < 1e-9)
            i = j;
    const int destino = i + offset;
    if (destino < 0 || destino >= n)
        return std::nullopt;
    const double paso = kPasos[destino];
    if (paso > 1.0 + 1e-9 && paso > _cabe + 1e-9)
        return std::nullopt;
    return paso;
}

void PantallaTarvo::_cambiarTamano(int offset) {
    const auto paso = _otroTamano(offset);
    if (!paso)
        return;
    // Stored first, because _medir reads it back through _tamano and rebuilds the content when the
    // step differs.
    _est().pos().setTamanoVenta(*paso);
    _medir();
    refrescar();
    // Read only now: the rebuild has replaced the search field.
    _buscar->setFocus();
}

QWidget* PantallaTarvo::_botonTamano(int offset, Icono icono, const QString& ayuda) {
    auto* b = _botonIcono(icono, 24, colores::texto, ayuda, nullptr);
    b->setObjectName(offset < 0 ? QStringLiteral("achicarLetras") : QStringLiteral("agrandarLetras"));
    // The change builds the panel again, this button included: it runs once the click has returned.
    errores::conectar(b, &QToolButton::clicked, this, [this, offset] {
        QTimer::singleShot(0, this, [this, offset] { errores::proteger([this, offset] { _cambiarTamano(offset); }); });
    });
    return b;
}

// Measures the room, then either rebuilds at a new step or just lays out. Width and height are
// divided by the interface scale and lose 40 units for the margins of 20 on each side, and _cabe
// is the largest step at which a frame of 800 by 520 fits. At scale 1, a window of 1240 by 690
// leaves 1200 by 650, so _cabe is min(1.5, 1.25) = 1.25.
void PantallaTarvo::_medir() {
    const double e = Escala::instancia().valor();
    const double w = width() / e - 40, h = height() / e - 40;
    // Without a usable size the previous _cabe is kept, so that a zero or negative room does not
    // force the smallest sizes.
    if (w > 0 && h > 0)
        _cabe = std::min(w / 800, h / 520);
    const double paso = _tamano();
    if (std::abs(paso - _k) > 1e-9) {
        _k = paso;
        _construir();
        // _construir has already called _colocar.
        return;
    }
    _colocar();
}

void PantallaTarvo::_colocar() {
    if (!_contenido)
        return;
    const double e = Escala::instancia().valor();
    const int margen = px(20);
    _contenido->setGeometry(rect().adjusted(margen, margen, -margen, -margen));
    const double w = std::max(0.0, width() / e - 40);
    // The right panel gets half the room, held between 440 and 720 units of the current step. With
    // 1200 available, step 1 gives 600; step 1.5 sees 800, half is 400, raised to 440, and 440 *
    // 1.5 = 660.
    const double ancho = _k * std::clamp(0.5 * (w / _k), 440.0, 720.0);
    // The panel gives way in a narrow window so that the catalogue keeps about 200 units, and its
    // width never goes below zero.
    _pila->setFixedWidth(std::min(px(ancho), std::max(0, _contenido->width() - px(200 * _k))));
    // Cart rows have a wide and a narrow arrangement; crossing the width between them draws them again
    // (a field being typed in loses the focus first, which applies what was typed).
    _anchoAlcanza = _pila->width() - px(20 * _k) >= px(520 * _k);
    const bool ancha = _lineasAnchas();
    // _filasAnchas is empty until the first layout, so that one does not count as a crossing; nor
    // is there anything to redraw without cart rows.
    if (_filasAnchas && *_filasAnchas != ancha && !_filasLineas.empty()) {
        _limpiarCantidades();
        // Postponed to the next turn of the event loop, since this layout can be running inside a
        // resize event.
        _refrescarLuego();
    }
    _filasAnchas = ancha;
}

void PantallaTarvo::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _medir();
}

void PantallaTarvo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    _medir();
    QPointer<QLineEdit> b(_buscar);
    // The focus is given once the show event is over, and only if no widget of the content has it
    // by then, so it is not taken from a field that a rebuild has just restored.
    QTimer::singleShot(0, this, [this] {
        if (_buscar && !(_contenido && _contenido->isAncestorOf(QApplication::focusWidget())))
            _buscar->setFocus();
    });
}

// ------------------------------------------------------------------------------------------------ keys
bool PantallaTarvo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
        // Qt offers a key to the filter once per widget it travels through: act for the first one only.
        QWidget* foco = QApplication::focusWidget();
        if (o == foco || (!foco && static_cast<QWidget*>(o)->isWindow())) {
            // A held Enter acts once, with its first press: its repeats never confirm a payment nor leave the
            // sale just registered (whose change is still to be read), wherever the focus went meanwhile.
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->isAutoRepeat() && isVisible() &&
                _modo != Modo::venta)
                return true;
            // Stays false if handling the key throws, so the key then goes on to the focused
            // widget as usual.
            bool tomado = false;
            errores::proteger([&] { tomado = _teclaDelLector(static_cast<QKeyEvent*>(e)); });
            if (tomado)
                return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Feeds each key to the reader and returns true only when an Enter was consumed as the end of a
// scan. Other keys always return false, so they also reach the focused field, and _codigoLeido has
// to undo them there.
bool PantallaTarvo::_teclaDelLector(QKeyEvent* e) {
    // The filter sits on the whole application, so keys also arrive while another screen is
    // showing; those are not recorded.
    if (e->type() != QEvent::KeyPress || !isVisible())
        return false;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        _lector.tecla(e->text(), momentoDe(e));
        return false;
    }
    // Without a value, the keys before this Enter were not a scan and the Enter belongs to
    // whatever has the focus.
    const std::optional<QString> codigo = _lector.terminar(momentoDe(e));
    if (!codigo)
        return false;
    // Away from the search field (another field, a question) the Enter is taken only when it ends the burst as a
    // scanner sends it: an Enter after a pause a person can see is the person's, however fast the digits came.
    if (QApplication::focusWidget() != _buscar && !VigiaEntrada::instancia().enterDeLector(*e))
        return false;
    const QList<Dialogo*> abiertos = Dialogo::abiertos(this);
    if (!abiertos.isEmpty()) {
        // Only the no-customer question gives way to a scan; any other dialog keeps its Enter.
        if (!(_preguntandoCliente && abiertos.size() == 1 && abiertos.first() == _dialogoCliente))
            return false;
        abiertos.first()->cerrar(0);
    }
    return _codigoLeido(*codigo);
}

// Handles a complete scan; the result says whether the Enter is used up. An unknown code is left
// alone when the search field has the focus, because its own Enter handler will look the text up,
// or when it is shorter than 8 characters, since that may be an amount or quantity. So an unknown
// 12345 in another field returns false, while an unknown code of 13 digits opens the not-found
// path.
bool PantallaTarvo::_codigoLeido(const QString& codigo) {
    EstadoApp& estado = _est();
    const std::optional<Producto> p = estado.pos().productos().porCodigoExacto(codigo);
    if (!p && (_buscar->hasFocus() || codigo.size() < 8))
        return false;
    // Taken before _agregar, which leaves the charging mode.
    const bool enCobro = _modo == Modo::cobro;
    // Whatever the scanner typed into another field is undone.
    if (_campoRecibido)
        recibido()->clear();
    // The amount kept beside the field goes too, so the digits of a code do not remain as money
    // received.
    _montoRecibido.reset();
    if (_campoFondo)
        fondo()->clear();
    // Done before the product is added, so that the fields return to the quantities the cart
    // really holds.
    _reponerCantidades();
    if (!p) {
        if (_modo == Modo::cobro)
            _ponerModo(Modo::venta);
        errores::lanzar(_noEncontrado(codigo));
        return true;
    }
    _agregar(*p);
    // The customer may already have been told the old total, so the return from charging to the
    // sale is announced.
    if (enCobro)
        comunes::mostrarMensaje(this, QStringLiteral("Se agregó «") + p->nombre +
                                          QStringLiteral("» a la venta. Revisa el total y cobra de nuevo."));
    return true;
}

// Writes the cart's own quantities over whatever the fields contain. Lines without a field on
// screen are skipped.
void PantallaTarvo::_reponerCantidades() {
    for (const LineaVenta& l : _est().carrito().lineas)
        if (auto it = _cantidades.find(l.productoId); it != _cantidades.end() && it->second)
            it->second->setText(dinero::formatearCantidad(l.cantidadMilesimas));
}

// Sends a character typed while no text field has the focus to the search field, and returns true
// if it took it. The text replaces the previous search, and the focus moves so that the following
// keys arrive there directly.
bool PantallaTarvo::_teclaGlobal(QKeyEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    if (esCampoDeTexto(QApplication::focusWidget()))
        return false;
    // Compiled once. Only a single letter, digit or hyphen starts a search; spaces, control
    // characters and other signs are left alone.
    static const QRegularExpression permitido(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-zÑñ\\-]")));
    const QString c = e->text();
    if (c.isEmpty() || !permitido.match(c).hasMatch())
        return false;
    // Shift is allowed, since capital letters need it; Ctrl and Alt combinations are left for
    // shortcuts.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QString nuevo = c;
    // The application filter has already recorded this key, so a burst in progress ends with it.
    // If its first keys went elsewhere, the whole burst is used: for a 5 arriving after a 7,
    // parcial is 75 and the field gets 75, not just 5.
    const QString parcial = _lector.parcial();
    if (parcial.size() >= 2 && parcial.endsWith(c))
        nuevo = parcial;
    _buscar->setText(nuevo);
    _buscar->setCursorPosition(static_cast<int>(nuevo.size()));
    _buscar->setFocus();
    return true;
}

// Receives the keys that the focused child did not accept. A key that finds no use here is
// ignored, so Qt passes it on to the parent.
void PantallaTarvo::keyPressEvent(QKeyEvent* e) {
    const bool sinModificador = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                     Qt::MetaModifier));
    bool hecho = false;
    errores::proteger([&] {
        if (sinModificador && e->key() == Qt::Key_F2) {
            _enfocarBuscar();
            hecho = true;
        } else if (sinModificador && e->key() == Qt::Key_F4) {
            // F4 charges only from the sale view; in the other modes it is still consumed, with no
            // effect.
            if (_modo == Modo::venta)
                errores::lanzar(_irACobro());
            hecho = true;
        } else if (sinModificador && e->key() == Qt::Key_Escape) {
            // Escape undoes one thing at a time: it leaves charging first, and in the other modes
            // it clears the search.
            if (_modo == Modo::cobro)
                _volverALaVenta();
            else if (!_buscar->text().isEmpty()) {
                _borrarBusquedaSinRejilla();
                refrescar();
            }
            hecho = true;
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // A focused button wins.
            if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); b && isAncestorOf(b)) {
                b->click();
                hecho = true;
            }
        } else {
            hecho = _teclaGlobal(e);
        }
    });
    if (hecho)
        e->accept();
    else
        e->ignore();
}

// ------------------------------------------------------------------------------------------- operations
void PantallaTarvo::_enfocarBuscar() {
    _buscar->setFocus(Qt::ShortcutFocusReason);
    // With everything selected, the next key typed or code scanned replaces the old text.
    _buscar->selectAll();
}

// Enter in the search field tries an exact code first, whatever the category, and then a search
// within the chosen category. A single match is added, several leave the choice to the cashier,
// and none goes to _noEncontrado. On an empty field, Enter moves on to charging if the cart has
// something in it.
void PantallaTarvo::_enterBuscar(const QString& texto) {
    const QString t = texto.trimmed();
    EstadoApp& estado = _est();
    if (!t.isEmpty()) {
        RepoProductos& productos = estado.pos().productos();
        if (const auto p = productos.porCodigoExacto(t)) {
            _agregar(*p);
            return;
        }
        // Two results are enough to tell one match from several, so no more are asked for.
        const QList<Producto> varios = productos.buscar(2, t, _categoria);
        if (varios.size() == 1)
            _agregar(varios.first());
        else if (varios.size() >= 2)
            comunes::mostrarMensaje(this, QStringLiteral("Hay varios productos con «") + t +
                                              QStringLiteral("». Elige uno de la lista."));
        else
            errores::lanzar(_noEncontrado(t));
        return;
    }
    if (!estado.carrito().vacio() && _modo == Modo::venta)
        errores::lanzar(_irACobro());
}

// The common path for cards, scans, the search field and new products. It returns to the sale view
// if needed, changes the cart, clears the search, tells the observers and redraws, in that order,
// so the redraw sees the final state.
void PantallaTarvo::_agregar(const Producto& producto) {
    // After a finished sale, the next product starts a new one. The focus is not requested here
    // because it is set at the end.
    if (_modo == Modo::lista)
        _nuevaVenta(false);
    if (_modo == Modo::cobro)
        _ponerModo(Modo::venta);
    Carrito& carrito = _est().carrito();
    // The first product of an empty cart begins a new sale, so the customer question may be asked
    // again.
    if (carrito.lineas.isEmpty())
        _clientePreguntado = false;
    const LineaVenta linea = carrito.agregar(producto);
    _ultimoAgregado = producto.id;
    // When the product already has a row, its field shows the new quantity at once, replacing
    // anything typed there and not yet applied.
    if (auto it = _cantidades.find(producto.id); it != _cantidades.end() && it->second)
        it->second->setText(dinero::formatearCantidad(linea.cantidadMilesimas));
    _borrarBusquedaSinRejilla();
    _avisarCarrito();
    refrescar();
    _buscar->setFocus();
}

void PantallaTarvo::_borrarBusquedaSinRejilla() {
    // The caller redraws the whole screen next: the grid is not drawn once more for the empty field first.
    const QScopedValueRollback<bool> callar(_borrandoBusqueda, true);
    _buscar->clear();
}

void PantallaTarvo::_nuevaVenta(bool enfocar) {
    _ventaLista.reset();
    _ponerModo(Modo::venta);
    if (enfocar)
        _buscar->setFocus();
}

void PantallaTarvo::_avisarCarrito() {
    // The cart changed in place; nothing was stored, so the observers are only told.
    Carrito copia = _est().carrito();
    // A resumed sale emptied here is a new sale: under the parked sale's id, confirming it would replace the
    // parked copy, which stays parked.
    if (copia.vacio()) {
        // The id is replaced only when a stored sale with this id is still pending; an ordinary
        // cart that was emptied keeps its own.
        const auto guardada = _est().pos().ventas().detalle(copia.id);
        if (guardada && guardada->estado == EstadoVenta::pendiente)
            copia.id = carrito::nuevoId();
    }
    _est().ponerCarrito(std::move(copia));
}

// Changes the mode and redraws even if the mode is the same, as the data may have changed; only a
// real change fades in.
void PantallaTarvo::_ponerModo(Modo m) {
    const bool cambia = m != _modo;
    _modo = m;
    refrescar();
    if (!cambia || !_pila)
        return;
    // The new view fades in.
    QWidget* pagina = _pila->currentWidget();
    const int ms = Movimiento::duracion(this, 200);
    if (ms <= 0 || !pagina)
        return;
    auto* efecto = new QGraphicsOpacityEffect(pagina);
    // The page takes ownership of the effect and deletes any earlier one, so a quick second change
    // of mode does not stack them.
    pagina->setGraphicsEffect(efecto);
    auto* anim = new QPropertyAnimation(efecto, "opacity", pagina);
    anim->setDuration(ms);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutQuint);
    QPointer<QWidget> p(pagina);
    // The effect is removed at the end because a page that has one is rendered through an
    // off-screen image on every repaint.
    connect(anim, &QPropertyAnimation::finished, pagina, [p] {
        if (p)
            p->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// The text is taken by value: the coroutine outlives the caller's string while it waits for the
// dialog.
QCoro::Task<void> PantallaTarvo::_noEncontrado(QString texto) {
    // An administrator creates the product on the spot; anybody else is told to ask for it.
    if (_est().usuario() && _est().usuario()->esAdmin()) {
        QPointer<PantallaTarvo> yo(this);
        auto dialogo = DialogoProductoNuevo::abrir(this, _est(), texto);
        const std::optional<Producto> producto = co_await dialogo;
        // The screen can be destroyed or hidden while the dialog is open, so this is checked
        // before any member is touched after the wait.
        if (!yo || !yo->isVisible())
            co_return;
        if (!producto) {
            // Cancelled: the cashier is back in the search field with its text selected, ready to
            // be replaced.
            _enfocarBuscar();
            co_return;
        }
        _est().huboCambios();
        _agregar(*producto);
        comunes::mostrarMensaje(this, QStringLiteral("«") + producto->nombre +
                                          QStringLiteral("» quedó guardado en el inventario y agregado a la venta."));
        co_return;
    }
    comunes::mostrarMensaje(this,
                            QStringLiteral("No se encontró «") + texto +
                                QStringLiteral("». Revisa el código o pide a un administrador que lo agregue."),
                            true);
    _enfocarBuscar();
    co_return;
}

void PantallaTarvo::_elegirCategoria(const std::optional<QString>& categoria) {
    _categoria = categoria;
    // Runs before the scrolling, so that the chips and their selection are up to date when the
    // position is measured.
    refrescar();
    // The chosen chip slides to the middle of the row.
    for (ChipCategoria* c : chips())
        if (c->categoria() == categoria) {
            QScrollBar* barra = _filaChips->area()->horizontalScrollBar();
            const int centro = c->mapTo(_filaChips->contenido(), c->rect().center()).x();
            // Half the visible width is subtracted from the chip's centre: a centre at 500 in a
            // view 400 wide scrolls to 300. The clamp keeps the first and last chips from asking
            // for a position beyond the ends.
            const int destino = std::clamp(centro - _filaChips->area()->viewport()->width() / 2, barra->minimum(),
                                           barra->maximum());
            const int ms = Movimiento::duracion(this, 200);
            if (ms <= 0) {
                barra->setValue(destino);
            } else {
                auto* anim = new QPropertyAnimation(barra, "value", barra);
                anim->setDuration(ms);
                // No start value is set, so the animation begins wherever the bar is at that
                // moment.
                anim->setEndValue(destino);
                anim->setEasingCurve(QEasingCurve::OutCubic);
                anim->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
}

// ------------------------------------------------------------------------------------- catalogue column
QWidget* PantallaTarvo::_catalogo() {
    // Has no parent yet; the row layout in _construir adopts it.
    auto* col = new QWidget;
    col->setObjectName(QStringLiteral("catalogo"));
    auto* capa = new QVBoxLayout(col);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    _buscar = new QLineEdit(col);
    _buscar->setObjectName(QStringLiteral("buscar"));
    _buscar->setPlaceholderText(QStringLiteral("Buscar por nombre, código o código de barras"));
    _buscar->setAccessibleName(QStringLiteral("Buscar"));
    _buscar->setClearButtonEnabled(false);
    // A layout on the line edit itself places the magnifier, the clear button and the F2 label
    // inside the field; the text margins below keep what is typed out from under them.
    auto* dentro = new QHBoxLayout(_buscar);
    auto* lupa = new VistaIcono(tarvo_iconos::lupa, 28 * _k, colores::secundario, _buscar);
    dentro->addWidget(lupa, 0, Qt::AlignVCenter);
    dentro->addStretch(1);
    _borrarBusqueda = _botonIcono(tarvo_iconos::cerrar, 24, colores::secundario, QStringLiteral("Borrar búsqueda"), _buscar);
    _borrarBusqueda->setObjectName(QStringLiteral("borrarBusqueda"));
    _borrarBusqueda->setCursor(Qt::ArrowCursor);
    dentro->addWidget(_borrarBusqueda, 0, Qt::AlignVCenter);
    _teclaF2 = _texto(QStringLiteral("F2"), 15, 600, colores::secundario, _buscar);
    dentro->addWidget(_teclaF2, 0, Qt::AlignVCenter);
    const double k = _k;
    QLineEdit* b = _buscar;
    alAjustar(_buscar, [b, dentro, k] {
        dentro->setContentsMargins(px(14 * k), 0, px(8 * k), 0);
        dentro->setSpacing(px(8 * k));
        b->setTextMargins(px(36 * k), 0, px(44 * k), 0);
        b->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; min-height: %2px; }").arg(px(20 * k)).arg(px(40 * k)));
    });
    connect(_borrarBusqueda, &QToolButton::clicked, this, [this] {
        errores::proteger([this] {
            _borrarBusquedaSinRejilla();
            refrescar();
            _buscar->setFocus();
        });
    });
    errores::conectar(_buscar, &QLineEdit::textChanged, this, [this] {
        // Changes made while building, or by code that redraws right afterwards, are not drawn
        // here, and neither is anything once the state has been discarded.
        if (_construyendo || !_contenido || _est().desechado() || _borrandoBusqueda)
            return;
        // The keys of a scanner's burst (the reader's burst holds more than this key) would each redraw the
        // grid for a code that its Enter takes away at once: the grid waits until the keys stop.
        if (_lector.parcial().size() >= 2) {
            // Each further key starts the wait again, so the grid is drawn once, 80 ms after the
            // last key.
            _rejillaTrasRafaga.start();
            return;
        }
        _rejillaTrasRafaga.stop();
        // A search key changes only the grid: the sale panel (pending sales, the best sellers of the empty
        // cart) reads nothing the search text touches and stays as the last refresh left it.
        errores::proteger([this] { _refrescarCatalogo(); }, false);
    });
    if (!_rejillaTrasRafaga.isSingleShot()) {  // once, though the column is built again at every size step
        _rejillaTrasRafaga.setSingleShot(true);
        _rejillaTrasRafaga.setInterval(80);  // longer than the reader's 50 ms between the keys of one burst
        errores::conectar(&_rejillaTrasRafaga, &QTimer::timeout, this, [this] {
            if (_construyendo || !_contenido || _est().desechado())
                return;
            errores::proteger([this] { _refrescarCatalogo(); }, false);
        });
    }
    // Only an Enter that the scanner filter let through gets here, so a consumed scan is not
    // looked up twice.
    connect(_buscar, &QLineEdit::returnPressed, this, [this] {
        errores::proteger([this] { _enterBuscar(_buscar->text()); });
    });
    capa->addWidget(_buscar);
    capa->addSpacing(px(14 * _k));

    // Built without children; _refrescarCatalogo supplies the chips.
    _filaChips = new FilaDeslizable({}, true, col);
    _filaChips->setObjectName(QStringLiteral("filaChips"));
    _filaChips->setFixedHeight(px(44 * _k));
    capa->addWidget(_filaChips);
    capa->addSpacing(px(14 * _k));

    _resultados = new QStackedWidget(col);
    _scrollRejilla = area_desplazable::vertical();
    _scrollRejilla->setObjectName(QStringLiteral("desplazaRejilla"));
    _rejilla = new QWidget;
    _rejilla->setObjectName(QStringLiteral("rejilla"));
    _rejilla->setAutoFillBackground(false);
    // The constructor installs the layout on _rejilla, which owns it, so no pointer is kept; other
    // methods reach it through _rejilla->layout().
    new CapaRejilla(_k, _rejilla);
    _scrollRejilla->setWidget(_rejilla);
    _rejilla->setAutoFillBackground(false);  // setWidget turns it on
    _resultados->addWidget(_scrollRejilla);
    _vacioCatalogo = new QWidget;
    auto* capaVacio = new QVBoxLayout(_vacioCatalogo);
    capaVacio->setContentsMargins(0, 0, 0, 0);
    _resultados->addWidget(_vacioCatalogo);
    capa->addWidget(_resultados, 1);
    return col;
}

// Brings the search field's buttons, the chips and the grid or the empty state up to date with the
// store, the text, the category and the cart. Widgets are remade only when what they show has
// changed; selections and quantities are updated on the existing ones.
void PantallaTarvo::_refrescarCatalogo() {
    // This redraw already uses the latest text, so one still waiting for the end of a burst is not
    // needed.
    _rejillaTrasRafaga.stop();
    EstadoApp& estado = _est();
    RepoProductos& repo = estado.pos().productos();
    const QStringList categorias = repo.categorias(true);
    const QString texto = _buscar->text();
    const QList<Producto> productos = repo.buscar(120, texto, _categoria);
    // Spaces alone count as text here, so the clear button appears for them.
    const bool conTexto = !texto.isEmpty();
    _borrarBusqueda->setVisible(conTexto);
    _teclaF2->setVisible(!conTexto);

    // Chips are made again only when the categories change; a tap only moves the selection, so the chip that
    // was tapped is never deleted under its own click.
    if (!_chipsHechos || categorias != _chipsMostrados) {
        _chipsHechos = true;
        _chipsMostrados = categorias;
        QList<QWidget*> nuevos;
        auto agregarChip = [&](const std::optional<QString>& cat, const QString& etiqueta) {
            auto* chip = new ChipCategoria(cat, etiqueta, false, _k);
            connect(chip, &QAbstractButton::clicked, this, [this, cat] {
                errores::proteger([this, cat] { _elegirCategoria(cat); });
            });
            nuevos << chip;
        };
        // The chip for everything carries no category, so it can be told apart from any real one
        // and matches an unset _categoria.
        agregarChip(std::nullopt, QStringLiteral("Todas"));
        for (const QString& c : categorias)
            agregarChip(c, c);
        _filaChips->ponerHijos(nuevos);
    }
    for (ChipCategoria* chip : chips())
        chip->ponerSeleccionado(chip->categoria() == _categoria);

    const Carrito& carrito = estado.carrito();
    // Empty when the product is not in the cart, which the cards receive as such. Within this
    // function it hides the member of the same name, which returns the quantity field.
    auto cantidadDe = [&carrito](const QString& id) -> std::optional<qint64> {
        for (const LineaVenta& l : carrito.lineas)
            if (l.productoId == id)
                return l.cantidadMilesimas;
        return std::nullopt;
    };

    if (!productos.isEmpty()) {
        // Adding to the cart leaves the list of products as it was, so the cards stay and only
        // their quantities are set below.
        if (!_rejillaHecha || productos != _productosMostrados) {
            _rejillaHecha = true;
            _productosMostrados = productos;
            QLayout* capa = _rejilla->layout();
            // A card may be the one whose tap led here: old cards go once their event is over.
            while (QLayoutItem* i = capa->takeAt(0)) {
                if (QWidget* w = i->widget()) {
                    // deleteLater leaves the widget alive until control is back in the event loop;
                    // hidden, it does not show among the new cards meanwhile.
                    w->hide();
                    w->deleteLater();
                }
                delete i;
            }
            for (const Producto& p : productos) {
                // The tap handler holds its own copy of the product, since the list it comes from
                // ends with this function.
                auto* t = new TarjetaProducto(
                    p, [this, p] { errores::proteger([this, p] { _agregar(p); }); }, cantidadDe(p.id), _k, _rejilla);
                t->setObjectName(QStringLiteral("tarjeta_") + p.sku);
                capa->addWidget(t);
            }
        }
        // Runs over new and kept cards alike, so a product removed from the cart loses its mark as
        // well.
        for (TarjetaProducto* t : tarjetas())
            t->ponerCantidad(cantidadDe(t->producto().id));
        _resultados->setCurrentWidget(_scrollRejilla);
        return;
    }

    // Nothing to show: the empty state that fits.
    const bool admin = estado.usuario() && estado.usuario()->esAdmin();
    // The first-use message needs both an empty field and a store without categories; an empty
    // category or a failed search gets the other one.
    const bool inicial = texto.isEmpty() && categorias.isEmpty();
    // Everything the empty state depends on, joined so that it is rebuilt only when one part
    // differs. An administrator searching for pan gives sin|a|pan|t, and a cashier in an empty
    // store gives inicial|c||. The final t tells a field with only spaces from an empty one,
    // because their messages differ.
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
            // The offer to create the product needs an administrator and something other than
            // spaces to start from; the handler keeps its own copy of the trimmed text.
            if (admin && !recortado.isEmpty()) {
                agregar = _botonContorno(QStringLiteral("Agregar como producto nuevo"), tarvo_iconos::mas, nullptr);
                agregar->setObjectName(QStringLiteral("agregarComoNuevo"));
                connect(agregar, &QPushButton::clicked, this,
                        [this, recortado] { errores::lanzar(_noEncontrado(recortado)); });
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

// Read from the layout and not from the child widgets, because replaced cards stay children of
// _rejilla until their deferred deletion.
QList<TarjetaProducto*> PantallaTarvo::tarjetas() const {
    QList<TarjetaProducto*> r;
    if (!_rejilla)
        return r;
    for (int i = 0; i < _rejilla->layout()->count(); ++i)
        if (auto* t = qobject_cast<TarjetaProducto*>(_rejilla->layout()->itemAt(i)->widget()))
            r << t;
    return r;
}

QList<ChipCategoria*> PantallaTarvo::chips() const {
    QList<ChipCategoria*> r;
    if (!_filaChips)
        return r;
    for (QWidget* w : _filaChips->hijos())
        if (auto* c = qobject_cast<ChipCategoria*>(w))
            r << c;
    return r;
}

QWidget* PantallaTarvo::panelDerecho() const { return _pila ? _pila->currentWidget() : nullptr; }

// ------------------------------------------------------------------------------------------------ redraw
void PantallaTarvo::refrescar() {
    if (_construyendo || !_contenido || _est().desechado())
        return;
    // A change told while redrawing, or a redraw cut short by an error, leaves the next change refresh to run.
    const quint64 avisos = _est().avisos();
    _refrescarCatalogo();
    _refrescarPanel();
    _avisosVistos = avisos;
}

// Joins several requests made in the same turn of the event loop into one redraw.
void PantallaTarvo::_refrescarLuego() {
    if (_refrescoPendiente)
        return;
    _refrescoPendiente = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before drawing, so a request made during the redraw queues another one and is
        // not lost.
        _refrescoPendiente = false;
        errores::proteger([this] { refrescar(); }, false);
    });
}

void PantallaTarvo::_refrescarPanel() {
    const bool turno = _est().pos().turnos().abierto().has_value();
    // Without an open shift the sale and charging views give way to the no-shift page, but a
    // finished sale stays on view, so its details can still be read after the shift closes.
    if (!turno && _modo != Modo::lista) {
        _pila->setCurrentWidget(_paginaSinTurno);
        _refrescarVenta();  // the size buttons and counts stay current for when a shift opens
        return;
    }
    switch (_modo) {
    case Modo::venta:
        _refrescarVenta();
        _pila->setCurrentWidget(_paginaVenta);
        break;
    case Modo::cobro:
        // Each view is updated before its page is brought to the front, so stale content is not
        // shown first.
        _refrescarCobro();
        _pila->setCurrentWidget(_paginaCobro);
        break;
    case Modo::lista:
        // Built once for the finished sale and then kept through later refreshes. _construir
        // clears _vistaListaActual, so after a change of size the view is made again from
        // _ventaLista.
        if (!_vistaListaActual && _ventaLista) {
            QWidget* v = _vistaLista();
            _vistaListaActual = v;
            QLayout* capa = _paginaLista->layout();
            while (QLayoutItem* i = capa->takeAt(0)) {
                if (QWidget* w = i->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete i;
            }
            capa->addWidget(v);
        }
        _pila->setCurrentWidget(_paginaLista);
        break;
    }
}
