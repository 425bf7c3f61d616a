// The register's frame: size steps, layout, keys, the scanner, the search field, the catalogue column and the
// one way products are added to the sale.
#include "pantallas/caja/tarvo.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/marco/marco.h"
#include "pantallas/inventario/producto_nuevo.h"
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
const bool registradaTarvo = [] {
    marco::pantallas()[Seccion::tarvo] = [](EstadoApp& e) -> QWidget* { return new PantallaTarvo(e); };
    marco::pantallasPorPiezas()[Seccion::tarvo] = [](EstadoApp& e) -> QWidget* {
        return new PantallaTarvo(e, PantallaTarvo::PorPiezas{});
    };
    return true;
}();

bool esCampoDeTexto(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return true;
    return false;
}

LectorCodigos::Momento momentoDe(const QKeyEvent* e) {
    return std::chrono::duration_cast<LectorCodigos::Momento>(std::chrono::milliseconds(e->timestamp()));
}
}  // namespace

// ------------------------------------------------------------------------------------------- PantallaTarvo
PantallaTarvo::PantallaTarvo(EstadoApp& estado, QWidget* padre) : PantallaTarvo(estado, PorPiezas{}, padre) {
    while (construirPieza()) {
    }
}

PantallaTarvo::PantallaTarvo(EstadoApp& estado, PorPiezas, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("pantallaTarvo"));
    setFocusPolicy(Qt::NoFocus);
    // A change this screen made itself (the cart) was redrawn at once; the refresh it also asks for finds
    // nothing new then and is skipped.
    AlcanceApp::de(estado, this, [this] {
        if (_est().avisos() != _avisosVistos)
            refrescar();
    });
    // The parts that keep their state while their widgets are built again at another step.
    _catalogo = new ColumnaCatalogo(estado, _lector);
    errores::conectar(_catalogo, &ColumnaCatalogo::pideRefresco, this, [this] { refrescar(); });
    errores::conectar(_catalogo, &ColumnaCatalogo::enterEnBuscar, this, [this](const QString& t) { _enterBuscar(t); });
    errores::conectar(_catalogo, &ColumnaCatalogo::productoTocado, this, [this](const Producto& p) { agregar(p); });
    errores::conectar(_catalogo, &ColumnaCatalogo::agregarComoNuevo, this,
                      [this](const QString& t) { errores::lanzar(_noEncontrado(t)); });
    _venta = new PanelVenta(estado);
    errores::conectar(_venta, &PanelVenta::carritoCambiado, this, [this] {
        _avisarCarrito();
        refrescar();
    });
    errores::conectar(_venta, &PanelVenta::cantidadFijada, this, [this] {
        _avisarCarrito();
        _refrescarLuego();
    });
    errores::conectar(_venta, &PanelVenta::pideBuscador, this, [this] { buscar()->setFocus(); });
    errores::conectar(_venta, &PanelVenta::pideCobro, this, [this] { errores::lanzar(_irACobro()); });
    errores::conectar(_venta, &PanelVenta::pidePendientes, this, [this] { errores::lanzar(_verPendientes()); });
    errores::conectar(_venta, &PanelVenta::pideDejarPendiente, this, [this] { _dejarPendiente(); });
    errores::conectar(_venta, &PanelVenta::pideQuitarCliente, this, [this] { _quitarCliente(); });
    errores::conectar(_venta, &PanelVenta::pideTamano, this, [this](int offset) { _cambiarTamano(offset); });
    errores::conectar(_venta, &PanelVenta::productoElegido, this, [this](const Producto& p) { agregar(p); });
    _cobro = new VistaCobro(estado);
    errores::conectar(_cobro, &VistaCobro::pideRefresco, this, [this] { refrescar(); });
    errores::conectar(_cobro, &VistaCobro::pideVolver, this, [this] { _volverALaVenta(); });
    errores::conectar(_cobro, &VistaCobro::ventaRegistrada, this, [this](const Venta& v) { _ventaRegistrada(v); });
    _sinTurno = new PanelSinTurno(estado);
    errores::conectar(_sinTurno, &PanelSinTurno::turnoAbierto, this, [this] {
        refrescar();
        buscar()->setFocus();
    });
    _construyendo = true;  // until the last piece: no refresh, no measuring of a half-built register
    _desarmar();
    // The scanner sees every key before the focused field does, for as long as the register exists.
    qApp->installEventFilter(this);
    // Lengths are taken when the widgets are built: a change of the interface scale (the zoom) builds them again,
    // once the change is over.
    alAjustar(this, [this] {
        if (!_contenido || std::abs(Escala::instancia().valor() - _escalaConstruida) < 1e-9)
            return;
        QPointer<PantallaTarvo> yo(this);
        QTimer::singleShot(0, this, [yo] {
            if (!yo || std::abs(Escala::instancia().valor() - yo->_escalaConstruida) < 1e-9)
                return;
            errores::proteger([&] {
                const double paso = yo->tamano();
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
    // A register left before it was whole has parts not yet in a page: nothing else deletes them.
    for (QWidget* parte : std::initializer_list<QWidget*>{_catalogo, _venta, _cobro, _sinTurno})
        if (parte && !parte->parentWidget())
            delete parte;
}

bool PantallaTarvo::construirPieza() {
    if (_piezasHechas >= kPiezas)
        return false;
    if (_piezasHechas == 6) {
        // The catalogue's cards, a few per call after it read its products; then the sale's lines (the most sold
        // with an empty sale) ahead of the rest of the panel.
        if (_catalogo->seguirTarjetas())
            return true;
        if (!_lineasHechas) {
            _lineasHechas = true;
            if (!_est().desechado()) {
                _venta->ponerPorPartes(true);
                _venta->refrescarLineas();
                _venta->ponerPorPartes(false);
            }
            return true;
        }
        if (_venta->seguirVendidos())
            return true;
    }
    // The payment view (not shown at first) is the largest piece on a first build: its parts one per piece.
    if (_piezasHechas == 2 && _cobro->construirParte(_k))
        return true;
    // The catalogue's read in three pieces: its categories and their chips, the first of its products, then all.
    if (_piezasHechas == 5 && _adelantos < 2) {
        if (!_est().desechado())
            _adelantos++ == 0 ? _catalogo->hacerChips() : _catalogo->leerPrimerosProductos();
        else
            _adelantos = 2;
        return true;
    }
    _catalogo->ponerPorPartes(_piezasHechas == 5);
    _armar(_piezasHechas++);
    _catalogo->ponerPorPartes(false);
    return _piezasHechas < kPiezas;
}

QLineEdit* PantallaTarvo::recibido() const { return _cobro->recibido(); }

QLineEdit* PantallaTarvo::fondo() const { return _sinTurno->fondo(); }

void PantallaTarvo::_construir() {
    _construyendo = true;
    // What was typed survives a change of size step (each part keeps its own texts), and so does where the
    // cashier was typing: the focused field with its cursor and selection, and a quantity typed but not yet
    // applied (it applies when its field loses the focus, which a deletion does not count as).
    QWidget* enfocado = QApplication::focusWidget();
    const bool teniaFoco = _contenido && _contenido->isAncestorOf(enfocado);
    QString cantidadEnfocada, textoCantidad, nombreEnfocado;
    QByteArray claseEnfocada;
    int cursor = -1, inicioSeleccion = -1, largoSeleccion = 0;
    if (teniaFoco) {
        if (const auto id = _venta->lineaDeCampo(enfocado)) {
            cantidadEnfocada = *id;
            textoCantidad = static_cast<QLineEdit*>(enfocado)->text();
        }
        if (auto* e = qobject_cast<QLineEdit*>(enfocado)) {
            cursor = e->cursorPosition();
            inicioSeleccion = e->selectionStart();
            largoSeleccion = e->selectionLength();
        }
        nombreEnfocado = enfocado->objectName();
        claseEnfocada = enfocado->metaObject()->className();
    }
    const int rolEnfocado = !teniaFoco                                        ? 0
                            : enfocado == buscar()                            ? 1
                            : recibido() && enfocado == recibido()            ? 2
                            : fondo() && enfocado == fondo()                  ? 3
                            : !cantidadEnfocada.isEmpty()                     ? 4
                                                                              : 5;
    _desarmar();
    for (int pieza = 0; pieza < kPiezas; ++pieza)
        _armar(pieza);
    _piezasHechas = kPiezas;
    if (!teniaFoco)
        return;
    QWidget* destino = nullptr;
    switch (rolEnfocado) {
    case 1: destino = buscar(); break;
    case 2: destino = recibido(); break;
    case 3: destino = fondo(); break;
    case 4:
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
    if (!destino || !destino->isVisibleTo(this)) {
        const bool efectivo = _modo == Modo::cobro && _cobro->medio() == MedioPago::efectivo && recibido();
        destino = _modo == Modo::lista && focoNuevaVenta() ? focoNuevaVenta()
                  : efectivo                               ? static_cast<QWidget*>(recibido())
                                                           : buscar();
    }
    destino->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(destino); e && rolEnfocado >= 1 && rolEnfocado <= 4) {
        if (largoSeleccion > 0)
            e->setSelection(inicioSeleccion, largoSeleccion);
        else if (cursor >= 0)
            e->setCursorPosition(std::min<int>(cursor, e->text().size()));
    }
}

void PantallaTarvo::_desarmar() {
    // The parts that keep their state give up their widgets and wait outside while the rest is built again.
    _catalogo->desarmar();
    _venta->desarmar();
    _cobro->desarmar();
    _sinTurno->desarmar();
    for (QWidget* parte : std::initializer_list<QWidget*>{_catalogo, _venta, _cobro, _sinTurno})
        parte->setParent(nullptr);
    delete _contenido;
    _contenido = nullptr;
    _vistaListaActual = nullptr;
}

void PantallaTarvo::_armar(int pieza) {
    switch (pieza) {
    case 0: {
        _escalaConstruida = Escala::instancia().valor();
        _contenido = new QWidget(this);
        _contenido->setObjectName(QStringLiteral("contenidoTarvo"));
        auto* fila = new QHBoxLayout(_contenido);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(px(20 * _k));
        _catalogo->construir(_k);
        fila->addWidget(_catalogo, 1);
        _pila = new QStackedWidget(_contenido);
        _pila->setObjectName(QStringLiteral("panelDerecho"));
        break;
    }
    // Each page goes into the right panel's stack as it is made: moving a page's widgets under their new parent
    // takes a while, so it is done a page per piece.
    case 1:
        _venta->construir(_k);
        _paginaVenta = new Panel(_venta, 0.0);
        _pila->addWidget(_paginaVenta);
        break;
    case 2:
        _cobro->construir(_k);
        _paginaCobro = new Panel(_cobro, 0.0);
        _paginaLista = new Panel(nullptr, 0.0);
        _paginaLista->layout()->setContentsMargins(0, 0, 0, 0);
        _pila->addWidget(_paginaCobro);
        _pila->addWidget(_paginaLista);
        break;
    case 3:
        _sinTurno->construir(_k);
        _paginaSinTurno = new Panel(_sinTurno, 20 * _k);
        _pila->addWidget(_paginaSinTurno);
        break;
    case 4:
        static_cast<QHBoxLayout*>(_contenido->layout())->addWidget(_pila);
        _construyendo = false;
        _colocar();
        _contenido->show();
        break;
    case 5:
        // refrescar in two pieces: a change told between them leaves the next change refresh to run.
        if (_est().desechado())
            break;
        _avisosPieza = _est().avisos();
        _catalogo->refrescar();
        break;
    default:
        if (_est().desechado())
            break;
        _refrescarPanel();
        _avisosVistos = _avisosPieza;
        break;
    }
}

// ---------------------------------------------------------------------------------------- size and layout
double PantallaTarvo::tamano() {
    const double guardado = _est().pos().tamanoVenta();
    double r = kPasos[0];
    for (double paso : kPasos)
        if (paso <= guardado + 1e-9 && (paso <= 1.0 + 1e-9 || paso <= _cabe + 1e-9))
            r = paso;
    return r;
}

std::optional<double> PantallaTarvo::_otroTamano(int offset) {
    const double actual = tamano();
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
    _est().pos().setTamanoVenta(*paso);
    _medir();
    refrescar();
    buscar()->setFocus();
}


void PantallaTarvo::_medir() {
    if (_construyendo)
        return;  // a register built by pieces measures itself once whole (its last pieces run _colocar)
    const double e = Escala::instancia().valor();
    const double w = width() / e - 40, h = height() / e - 40;
    if (w > 0 && h > 0)
        _cabe = std::min(w / 800, h / 520);
    const double paso = tamano();
    if (std::abs(paso - _k) > 1e-9) {
        _k = paso;
        _construir();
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
    const double ancho = _k * std::clamp(0.5 * (w / _k), 440.0, 720.0);
    _pila->setFixedWidth(std::min(px(ancho), std::max(0, _contenido->width() - px(200 * _k))));
    if (_venta->ponerAnchoAlcanza(_pila->width() - px(20 * _k) >= px(520 * _k)))
        _refrescarLuego();
}

void PantallaTarvo::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _medir();
}

void PantallaTarvo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    _medir();
    QTimer::singleShot(0, this, [this] {
        if (buscar() && !(_contenido && _contenido->isAncestorOf(QApplication::focusWidget())))
            buscar()->setFocus();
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
            bool tomado = false;
            errores::proteger([&] { tomado = _teclaDelLector(static_cast<QKeyEvent*>(e)); });
            if (tomado)
                return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

bool PantallaTarvo::_teclaDelLector(QKeyEvent* e) {
    if (e->type() != QEvent::KeyPress || !isVisible())
        return false;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        _lector.tecla(e->text(), momentoDe(e));
        return false;
    }
    const std::optional<QString> codigo = _lector.terminar(momentoDe(e));
    if (!codigo)
        return false;
    // Away from the search field (another field, a question) the Enter is taken only when it ends the burst as a
    // scanner sends it: an Enter after a pause a person can see is the person's, however fast the digits came.
    if (QApplication::focusWidget() != buscar() && !VigiaEntrada::instancia().enterDeLector(*e))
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

bool PantallaTarvo::_codigoLeido(const QString& codigo) {
    EstadoApp& estado = _est();
    const std::optional<Producto> p = estado.pos().productos().porCodigoExacto(codigo);
    if (!p && (buscar()->hasFocus() || codigo.size() < 8))
        return false;
    const bool enCobro = _modo == Modo::cobro;
    // Whatever the scanner typed into another field is undone.
    _cobro->borrarRecibido();
    if (fondo())
        fondo()->clear();
    _venta->reponerCantidades();
    if (!p) {
        if (_modo == Modo::cobro)
            _ponerModo(Modo::venta);
        errores::lanzar(_noEncontrado(codigo));
        return true;
    }
    agregar(*p);
    if (enCobro)
        comunes::mostrarMensaje(this, QStringLiteral("Se agregó «") + p->nombre +
                                          QStringLiteral("» a la venta. Revisa el total y cobra de nuevo."));
    return true;
}

bool PantallaTarvo::_teclaGlobal(QKeyEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    if (esCampoDeTexto(QApplication::focusWidget()))
        return false;
    static const QRegularExpression permitido(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-zÑñ\\-]")));
    const QString c = e->text();
    if (c.isEmpty() || !permitido.match(c).hasMatch())
        return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QString nuevo = c;
    const QString parcial = _lector.parcial();
    if (parcial.size() >= 2 && parcial.endsWith(c))
        nuevo = parcial;
    buscar()->setText(nuevo);
    buscar()->setCursorPosition(static_cast<int>(nuevo.size()));
    buscar()->setFocus();
    return true;
}

void PantallaTarvo::keyPressEvent(QKeyEvent* e) {
    const bool sinModificador = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                     Qt::MetaModifier));
    bool hecho = false;
    errores::proteger([&] {
        if (sinModificador && e->key() == Qt::Key_F2) {
            _enfocarBuscar();
            hecho = true;
        } else if (sinModificador && e->key() == Qt::Key_F4) {
            if (_modo == Modo::venta)
                errores::lanzar(_irACobro());
            hecho = true;
        } else if (sinModificador && e->key() == Qt::Key_Escape) {
            if (_modo == Modo::cobro)
                _volverALaVenta();
            else if (!buscar()->text().isEmpty()) {
                _catalogo->borrarSinRejilla();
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
    buscar()->setFocus(Qt::ShortcutFocusReason);
    buscar()->selectAll();
}

void PantallaTarvo::_enterBuscar(const QString& texto) {
    const QString t = texto.trimmed();
    EstadoApp& estado = _est();
    if (!t.isEmpty()) {
        RepoProductos& productos = estado.pos().productos();
        if (const auto p = productos.porCodigoExacto(t)) {
            agregar(*p);
            return;
        }
        const QList<Producto> varios = productos.buscar(2, t, _catalogo->categoria());
        if (varios.size() == 1)
            agregar(varios.first());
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

void PantallaTarvo::agregar(const Producto& producto) {
    if (_modo == Modo::lista)
        _nuevaVenta(false);
    if (_modo == Modo::cobro)
        _ponerModo(Modo::venta);
    Carrito& carrito = _est().carrito();
    if (carrito.lineas.isEmpty())
        _clientePreguntado = false;
    const LineaVenta linea = carrito.agregar(producto);
    _venta->agregado(linea);
    _catalogo->borrarSinRejilla();
    _avisarCarrito();
    refrescar();
    buscar()->setFocus();
}

void PantallaTarvo::_nuevaVenta(bool enfocar) {
    _ventaLista.reset();
    _ponerModo(Modo::venta);
    if (enfocar)
        buscar()->setFocus();
}

void PantallaTarvo::_avisarCarrito() {
    // The cart changed in place; nothing was stored, so the observers are only told.
    Carrito copia = _est().carrito();
    // A resumed sale emptied here is a new sale: under the parked sale's id, confirming it would replace the
    // parked copy, which stays parked.
    if (copia.vacio()) {
        const auto guardada = _est().pos().ventas().detalle(copia.id);
        if (guardada && guardada->estado == EstadoVenta::pendiente)
            copia.id = carrito::nuevoId();
    }
    _est().ponerCarrito(std::move(copia));
}

void PantallaTarvo::_ponerModo(Modo m) {
    const bool cambia = m != _modo;
    _modo = m;
    _cobro->ponerActiva(m == Modo::cobro);
    refrescar();
    if (!cambia || !_pila)
        return;
    // The new view fades in.
    QWidget* pagina = _pila->currentWidget();
    const int ms = Movimiento::duracion(this, 200);
    if (ms <= 0 || !pagina)
        return;
    auto* efecto = new QGraphicsOpacityEffect(pagina);
    pagina->setGraphicsEffect(efecto);
    auto* anim = new QPropertyAnimation(efecto, "opacity", pagina);
    anim->setDuration(ms);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutQuint);
    QPointer<QWidget> p(pagina);
    connect(anim, &QPropertyAnimation::finished, pagina, [p] {
        if (p)
            p->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<void> PantallaTarvo::_noEncontrado(QString texto) {
    // An administrator creates the product on the spot; anybody else is told to ask for it.
    if (_est().usuario() && _est().usuario()->esAdmin()) {
        QPointer<PantallaTarvo> yo(this);
        auto dialogo = DialogoProductoNuevo::abrir(this, _est(), texto);
        const std::optional<Producto> producto = co_await dialogo;
        if (!yo || !yo->isVisible())
            co_return;
        if (!producto) {
            _enfocarBuscar();
            co_return;
        }
        _est().huboCambios();
        agregar(*producto);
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

QWidget* PantallaTarvo::panelDerecho() const { return _pila ? _pila->currentWidget() : nullptr; }

// ------------------------------------------------------------------------------------------------ redraw
void PantallaTarvo::refrescar() {
    if (_construyendo || !_contenido || _est().desechado())
        return;
    // A change told while redrawing, or a redraw cut short by an error, leaves the next change refresh to run.
    const quint64 avisos = _est().avisos();
    _catalogo->refrescar();
    _refrescarPanel();
    _avisosVistos = avisos;
}

void PantallaTarvo::_refrescarLuego() {
    if (_refrescoPendiente)
        return;
    _refrescoPendiente = true;
    QTimer::singleShot(0, this, [this] {
        _refrescoPendiente = false;
        errores::proteger([this] { refrescar(); }, false);
    });
}

void PantallaTarvo::_refrescarVenta() {
    _venta->refrescar(_otroTamano(-1).has_value(), _otroTamano(+1).has_value());
}

void PantallaTarvo::_refrescarPanel() {
    const bool turno = _est().pos().turnos().abierto().has_value();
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
        _cobro->refrescar();
        _pila->setCurrentWidget(_paginaCobro);
        break;
    case Modo::lista:
        if (!_vistaListaActual && _ventaLista) {
            auto* v = new VistaVentaLista(_estado, *_ventaLista, _k);
            errores::conectar(v, &VistaVentaLista::pideNuevaVenta, this, [this] { _nuevaVenta(); });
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
