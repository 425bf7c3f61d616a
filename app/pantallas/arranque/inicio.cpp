/*
 * Opens the application state and decides which of three screens the window shows: progress,
 * failure or the running interface. The first show starts _abrir, which awaits the state from a
 * factory; _mostrar then picks the screen from _estado and _error, so those are set before it is
 * called. Once open, timers run backups and update searches, and _reiniciar takes everything down
 * in order and opens again. NoAbrio offers a retry or the recovery of a saved copy, and both lead
 * back to _abrir. These tasks can outlive their widgets, so they check weak pointers after
 * waiting.
 */
#include "pantallas/arranque/inicio.h"

#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/arranque/tarvo_app.h"
#include "plataforma/actualizar_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "plataforma/respaldo.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/area_desplazable.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

using namespace std::chrono_literals;

// ------------------------------------------------------------------------------------------------- Inicio
Inicio::Inicio(FabricaEstado crearEstado, FabricaRespaldos respaldos, BuscadorActualizacion buscar, QWidget* padre)
    : QWidget(padre), _crearEstado(std::move(crearEstado)), _respaldos(std::move(respaldos)),
      _buscarActualizacion(std::move(buscar)) {
    setObjectName(QStringLiteral("inicio"));
    // An empty function means the real one for this machine; a caller that passes its own replaces
    // that piece alone.
    if (!_crearEstado)
        _crearEstado = [] { return arranque_nativo::crearEstado(); };
    if (!_respaldos)
        _respaldos = [] { return arranque_nativo::respaldosDeEsteEquipo(); };
    if (!_buscarActualizacion)
        _buscarActualizacion = [] { return actualizar_nativo::buscarActualizacion(); };
    _capa = new QVBoxLayout(this);
    _capa->setContentsMargins(0, 0, 0, 0);
    _capa->setSpacing(0);
    // There is neither a state nor an error yet, so this puts up the progress screen.
    _mostrar();
}

Inicio::~Inicio() {
    _cancelarTemporizadores();
    // The screens go before the state they look at.
    if (_vista)
        delete _vista.data();
    // dispose comes before the member's own destruction, and after the timers that use the state
    // have been stopped.
    if (_estado)
        _estado->dispose();
}

void Inicio::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Later shows, such as after the window was hidden, must not open a second state.
    if (_abierto)
        return;
    _abierto = true;
    errores::lanzar(_abrir(), false);
}

// Used by the first show, by a retry and by a restart. Clearing _error before _mostrar is what
// turns a failure screen back into the progress screen.
QCoro::Task<void> Inicio::_abrir() {
    QPointer<Inicio> yo(this);
    _error = nullptr;
    _mostrar();
    // A local copy lives in the coroutine, so the factory stays valid even if this widget is
    // destroyed during the wait.
    FabricaEstado fabrica = _crearEstado;
    std::unique_ptr<EstadoApp> nuevo;
    std::exception_ptr falla;
    try {
        auto tarea = fabrica();
        nuevo = co_await tarea;
    } catch (...) {
        falla = std::current_exception();
    }
    if (falla) {
        // Logged before checking the widget, so a failure is recorded even when no window is left
        // to show it.
        arranque_nativo::anotarError(falla, errores::trazaActual());
        if (!yo)
            co_return;
        _error = falla;
        _mostrar();
        co_return;
    }
    if (!yo || !nuevo) {
        // Nobody is left to show it: the state that arrived is disposed at once.
        if (nuevo)
            nuevo->dispose();
        co_return;
    }
    nuevo->reiniciar = [yo]() -> QCoro::Task<void> {
        if (yo)
            co_await yo->_reiniciar();
    };
    // The state must be in place before _mostrar, which chooses the running interface because of
    // it. The generation number gives the interface a new object name after each opening.
    _estado = std::move(nuevo);
    ++_generacion;
    _mostrar();
    _programar(_estado.get());
}

// Each job gets two timers, a single one for its first run and a repeating one. The jobs hold weak
// pointers, so a tick that finds its state gone does nothing.
void Inicio::_programar(EstadoApp* estado) {
    QPointer<EstadoApp> e(estado);
    QPointer<Inicio> yo(this);
    auto respaldar = [e] {
        if (e)
            errores::lanzar(e->respaldar(), false);
    };
    auto buscar = [yo, e] {
        if (yo && e)
            errores::lanzar(yo->_buscar(e), false);
    };
    auto nuevo = [this](int ms, bool unaVez, std::function<void()> accion) {
        auto* t = new QTimer(this);
        t->setInterval(ms);
        t->setSingleShot(unaVez);
        connect(t, &QTimer::timeout, this, [accion] { errores::proteger(accion, false); });
        t->start();
        // Besides being children of this widget, the timers are listed so that a restart can stop
        // them while the widget lives on.
        _temporizadores.emplace_back(t);
    };
    nuevo(kPrimerRespaldoMs, true, respaldar);
    nuevo(kCadaRespaldoMs, false, respaldar);
    nuevo(kPrimeraBusquedaMs, true, buscar);
    nuevo(kCadaBusquedaMs, false, buscar);
}

QCoro::Task<void> Inicio::_buscar(QPointer<EstadoApp> estado) {
    QPointer<Inicio> yo(this);
    BuscadorActualizacion buscar = _buscarActualizacion;
    auto tarea = buscar();
    const std::optional<Actualizacion> a = co_await tarea;
    // The answer may arrive after a restart. It is delivered only if the window is alive and the
    // state that asked is still the current one and not disposed.
    if (!yo || !estado || yo->_estado.get() != estado.data() || estado->desechado())
        co_return;
    estado->hayActualizacion(a);
}

void Inicio::_cancelarTemporizadores() {
    for (const QPointer<QTimer>& t : _temporizadores)
        if (t) {
            t->stop();
            t->deleteLater();
        }
    _temporizadores.clear();
}

// The order matters: timers stop first, the state is moved out so that _mostrar falls back to the
// progress screen, and disposal waits for the old interface to be deleted. That wait has a limit
// of 200 pauses of 5 ms, about one second, after which the restart goes on anyway.
QCoro::Task<void> Inicio::_reiniciar() {
    QPointer<Inicio> yo(this);
    _cancelarTemporizadores();
    std::unique_ptr<EstadoApp> viejo = std::move(_estado);
    _mostrar();
    // The old interface is removed first; the state is disposed only once none of its screens is in use.
    for (int i = 0; i < 200 && yo && yo->_vistaVieja; ++i)
        co_await QCoro::sleepFor(5ms);
    if (viejo) {
        viejo->dispose();
        // The restart can be running from the state's own reiniciar function, so the object is
        // handed to a deferred delete and not destroyed under its caller.
        viejo.release()->deleteLater();
    }
    if (yo)
        co_await yo->_abrir();
}

// A state wins over an error, and with neither the progress screen is shown. The old view is
// hidden and taken out of the layout at once, so the two are never seen together even though its
// deletion comes later.
void Inicio::_mostrar() {
    if (_vista) {
        // Removed after this turn of the event loop: the call may come from one of its own handlers.
        _vistaVieja = _vista;
        _vista->hide();
        _capa->removeWidget(_vista);
        _vista->deleteLater();
    }
    QWidget* w;
    if (_estado) {
        w = new TarvoApp(*_estado, this);
        w->setObjectName(QStringLiteral("tarvoApp_%1").arg(_generacion));
    } else if (_error) {
        QPointer<Inicio> yo(this);
        w = new NoAbrio(_error, _respaldos, [yo]() -> QCoro::Task<void> {
            if (yo)
                co_await yo->_abrir();
        }, this);
    } else {
        w = new Abriendo(this);
    }
    _vista = w;
    _capa->addWidget(w);
    w->show();
    comunes::enfocarPantalla(w);
}

// ------------------------------------------------------------------------------------------------ Abriendo
Abriendo::Abriendo(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("abriendo"));
    auto* capa = new QVBoxLayout(this);
    capa->addStretch();
    auto* espacio = new QWidget(this);
    espacio->setObjectName(QStringLiteral("ruedaAbriendo"));
    espacio->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An empty widget that only reserves room in the layout; paintEvent looks it up by name and
    // draws the arc over its area.
    alAjustar(espacio, [espacio] { espacio->setFixedSize(px(56), px(56)); });
    capa->addWidget(espacio, 0, Qt::AlignHCenter);
    auto* texto = new QLabel(QStringLiteral("Abriendo la tarvo…"), this);
    texto->setObjectName(QStringLiteral("textoAbriendo"));
    texto->setAlignment(Qt::AlignCenter);
    estiloTexto(texto, 28, 700, Qt::white);
    capa->addWidget(texto);
    capa->addStretch();
    // When the duration comes back as 0, no timer is started and the arc stands still.
    if (Movimiento::duracion(this, 1000) > 0)
        _reloj = startTimer(16);
}

void Abriendo::timerEvent(QTimerEvent*) {
    // Six degrees every 16 ms make a full turn in 60 ticks, a little under one second.
    _angulo = (_angulo + 6) % 360;
    update();
}

void Abriendo::paintEvent(QPaintEvent*) {
    _pintado = true;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Colores::marca());
    if (auto* r = findChild<QWidget*>(QStringLiteral("ruedaAbriendo"))) {
        const QRectF zona = QRectF(r->geometry()).adjusted(pxf(4), pxf(4), -pxf(4), -pxf(4));
        QPen pen(Qt::white, pxf(5));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counterclockwise. The negative start turns
        // the wheel clockwise, and a span of 270 degrees leaves a quarter open so that the turning
        // can be seen.
        p.drawArc(zona, -_angulo * 16, 270 * 16);
    }
}

// ------------------------------------------------------------------------------------------------- NoAbrio
NoAbrio::NoAbrio(std::exception_ptr error, FabricaRespaldos respaldos, std::function<QCoro::Task<void>()> reintentar,
                   QWidget* padre)
    : QWidget(padre), _error(std::move(error)), _respaldos(std::move(respaldos)), _reintentarFn(std::move(reintentar)) {
    setObjectName(QStringLiteral("noAbrio"));
    auto* desplazable = area_desplazable::llenando(this);
    auto* lienzo = new QWidget;
    desplazable->setWidget(lienzo);
    lienzo->setAutoFillBackground(false);  // setWidget turns it on: the brand colour shows through
    auto* centro = new QVBoxLayout(lienzo);
    centro->addStretch();

    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 0, 0);
    auto* icono = new VistaIcono(iconos::error, 64, colores::peligro, contenido);
    col->addWidget(icono, 0, Qt::AlignHCenter);
    auto* titulo = new QLabel(QStringLiteral("La tarvo no pudo abrir"), contenido);
    titulo->setObjectName(QStringLiteral("tituloNoAbrio"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setWordWrap(true);
    estiloTexto(titulo, 26, 800);
    col->addWidget(titulo);
    auto* explicacion = new QLabel(errores::explicarError(_error), contenido);
    explicacion->setObjectName(QStringLiteral("explicacionNoAbrio"));
    explicacion->setAlignment(Qt::AlignCenter);
    explicacion->setWordWrap(true);
    estiloTexto(explicacion, 16, 400);
    col->addWidget(explicacion);
    _reintentar = new BotonPrincipal(QStringLiteral("Reintentar"), [this] {
        // During a recovery the button does nothing, since the recovery ends by opening the
        // application itself.
        if (_ocupado || !_reintentarFn)
            return;
        errores::lanzar(_reintentarFn());
    }, contenido);
    _reintentar->setObjectName(QStringLiteral("botonReintentar"));
    _reintentar->ponerIcono(iconos::refrescar);
    _reintentar->ponerGrande(true);
    _reintentar->ponerAnchoCompleto(true);
    _reintentar->ponerAutofocus(true);
    col->addWidget(_reintentar);

    _zonaCopias = new QWidget(contenido);
    _capaCopias = new QVBoxLayout(_zonaCopias);
    _capaCopias->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_zonaCopias);
    // Hidden until _cargar has looked for copies; _refrescar shows it if there are some.
    _zonaCopias->hide();

    auto* zonaAviso = new QWidget(contenido);
    _capaAviso = new QVBoxLayout(zonaAviso);
    _capaAviso->setContentsMargins(0, 0, 0, 0);
    col->addWidget(zonaAviso);

    auto* detalle = new QLabel(QStringLiteral("Detalle para quien te instaló la tarvo: ") + errores::textoDe(_error), contenido);
    detalle->setObjectName(QStringLiteral("detalleNoAbrio"));
    detalle->setWordWrap(true);
    detalle->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    alAjustar(detalle, [detalle] {
        detalle->setFont(fuente(12));
        // Room for four lines plus 2 px, so a long technical text can't push the rest of the panel
        // away.
        detalle->setMaximumHeight(QFontMetrics(detalle->font()).lineSpacing() * 4 + 2);
    });
    estiloTexto(detalle, 12, 400, colores::secundario);
    col->addWidget(detalle);

    auto* panel = new Panel(contenido, 28, lienzo);
    panel->setObjectName(QStringLiteral("panelNoAbrio"));
    alAjustar(panel, [panel] { panel->setMaximumWidth(px(560)); });
    // Centred by stretches, not by an alignment: an aligned item gets the height of its size hint, not the
    // height its wrapped texts need at the width it really has, and the panel's content overlapped.
    auto* fila = new QHBoxLayout;
    fila->addStretch();
    // The panel's stretch of 100 against 0 gives it the whole width up to its maximum; the two
    // side stretches share what is left.
    fila->addWidget(panel, 100);
    fila->addStretch();
    centro->addLayout(fila);
    centro->addStretch();
}

void NoAbrio::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Colores::marca());
}

void NoAbrio::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (_mostrado)
        return;
    _mostrado = true;
    errores::lanzar(_cargar(), false);
}

// A failure here is only logged: the screen goes on without copies, and the retry button still
// works.
QCoro::Task<void> NoAbrio::_cargar() {
    QPointer<NoAbrio> yo(this);
    try {
        FabricaRespaldos fabrica = _respaldos;
        std::shared_ptr<RespaldosDisco> disco;
        if (fabrica)
        {
            auto tarea = fabrica();
            disco = co_await tarea;
        }
        if (!yo)
            co_return;
        _disco = disco;
        _copias = _disco ? _disco->copias() : std::vector<CopiaRespaldo>{};
    } catch (...) {
        arranque_nativo::anotarError(std::current_exception(), errores::trazaActual());
    }
    if (!yo)
        co_return;
    _cargadas = true;
    _refrescar();
}

QList<QWidget*> NoAbrio::botonesCopia() const {
    QList<QWidget*> r;
    // The layout also holds the introductory label, so the class check leaves just the buttons, in
    // the order shown.
    for (int i = 0; i < _capaCopias->count(); ++i)
        if (auto* w = _capaCopias->itemAt(i)->widget(); w && w->inherits("QPushButton"))
            r << w;
    return r;
}

// Rebuilds the variable parts of the screen from _ocupado, _copias and _mensaje, so callers change
// those first and then call this.
void NoAbrio::_refrescar() {
    _reintentar->ponerCargando(_ocupado);
    // takeAt hands over the layout item but not its widget, so both have to be deleted.
    while (QLayoutItem* it = _capaCopias->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    _zonaCopias->setVisible(!_copias.empty());
    if (!_copias.empty()) {
        auto* linea = new QLabel(
            QStringLiteral("Si reintentar no sirve, recupera una copia guardada en este computador:"), _zonaCopias);
        linea->setObjectName(QStringLiteral("lineaCopias"));
        linea->setWordWrap(true);
        estiloTexto(linea, 14, 400, colores::secundario);
        _capaCopias->addWidget(linea);
        for (size_t i = 0; i < _copias.size() && i < 3; ++i) {
            // The click handler keeps its own copy of the entry and doesn't depend on the list
            // staying as it is.
            const CopiaRespaldo copia = _copias[i];
            const QDateTime f = copia.fecha;
            auto* b = new QPushButton(QStringLiteral("Copia del ") + HoraChile::fechaLarga(f.toMSecsSinceEpoch()) + QStringLiteral(", ") +
                                          HoraChile::hora(f.toMSecsSinceEpoch()),
                                      _zonaCopias);
            b->setObjectName(QStringLiteral("botonCopia"));
            b->setProperty("contorno", true);
            // The clock at the size of the other buttons' pictures, drawn again at every change of scale.
            iconos::ponerEnBoton(b, iconos::historial, 20, colores::texto);
            b->setEnabled(!_ocupado);
            connect(b, &QPushButton::clicked, this, [this, copia] { errores::lanzar(_recuperar(copia)); });
            _capaCopias->addWidget(b);
        }
    }
    if (_aviso)
        delete _aviso.data();
    if (_mensaje) {
        _aviso = new Aviso(*_mensaje, TipoAviso::error);
        _aviso->setObjectName(QStringLiteral("avisoNoAbrio"));
        _capaAviso->addWidget(_aviso);
    }
}

QCoro::Task<void> NoAbrio::_recuperar(CopiaRespaldo copia) {
    QPointer<NoAbrio> yo(this);
    if (_ocupado || !_disco)
        co_return;
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Recuperar"),
        QStringLiteral("La tarvo vuelve a como estaba en ese momento. Lo que se vendió o cambió después no estará. "
                       "El archivo dañado no se borra: queda guardado aparte."),
        QStringLiteral("Recuperar la copia del ") + comunes::fechaCopia(copia.fecha), QStringLiteral("Cancelar"));
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    // Set only after the user confirms, so cancelling leaves the screen as it was. The refresh
    // then disables the buttons and clears an earlier message.
    _ocupado = true;
    _mensaje.reset();
    _refrescar();
    // A successful opening replaces this screen while the task is still running. What is needed
    // from then on is held in locals: the disk object, the retry function and the window for the
    // last warning.
    std::shared_ptr<RespaldosDisco> disco = _disco;
    std::function<QCoro::Task<void>()> reintentar = _reintentarFn;
    QPointer<QWidget> ventana = window();
    std::exception_ptr falla;
    try {
        auto revisar = disco->revisar(copia.path);
        CopiaRevisada revisada = co_await revisar;
        // recuperar receives the result of revisar, so a copy whose check throws never gets as far
        // as being restored.
        auto recuperar = disco->recuperar(std::move(revisada));
        co_await recuperar;
    } catch (...) {
        falla = std::current_exception();
    }
    if (!falla) {
        const bool folioDesconocido = disco->folioDesconocido;
        // The normal opening; on success the application replaces this screen.
        auto abrir = reintentar();
        co_await abrir;
        if (folioDesconocido && ventana)
            // The damaged file did not let us read its last folio: the restored copy may repeat folios.
        {
            auto aviso = comunes::confirmar(
                ventana, QStringLiteral("Entendido"),
                QStringLiteral("El archivo dañado no dejó leer el último folio usado. La copia recuperada puede repetir "
                               "folios de boletas que ya se entregaron en este computador. Revisa el folio de la "
                               "última boleta antes de vender."),
                QStringLiteral("Revisa los folios"), std::nullopt);
            co_await aviso;
        }
        co_return;
    }
    // Logged first, so the failure is kept even if the screen has gone meanwhile.
    arranque_nativo::anotarError(falla, errores::trazaActual());
    if (!yo)
        co_return;
    try {
        // Thrown again only to sort it by type: an ErrorRespaldo brings its own message, and
        // anything else gets the general explanation.
        std::rethrow_exception(falla);
    } catch (const ErrorRespaldo& e) {
        _mensaje = e.mensaje();
    } catch (...) {
        _mensaje = errores::explicarError(falla);
    }
    // The buttons work again and the message appears beside them, so the user can try another copy
    // or retry.
    _ocupado = false;
    _refrescar();
}
