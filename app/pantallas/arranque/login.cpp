/*
 * Shows the sign-in screen and decides who enters from the PIN typed into it. Enter in the field
 * and the button both lead to _entrar, which looks the PIN up: one match goes straight to the
 * state, several go through quienEres first, and none goes to _fallido. The running _bloqueo timer
 * is itself the lock, and refrescar copies that condition onto the field and the button. The two
 * animations only write offsets, and colocarTarjeta turns them into the card's position.
 */
#include "pantallas/arranque/login.h"

#include "db/ajustes.h"
#include "db/base_local.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/arranque/pin_olvidado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <cmath>

namespace {
QLabel* etiqueta(const QString& texto, QWidget* padre, double tamano, QFont::Weight peso, const QString& nombre) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    estiloTexto(l, tamano, peso);
    return l;
}
}  // namespace

PantallaLogin::PantallaLogin(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("login"));
    const Icono icono = IconoTienda::porId(estado.iconoTiendaId()).icono;
    _patron = new PatronTienda(icono, 88, this);
    // The pattern covers the whole screen, so it lets mouse events through instead of taking them.
    _patron->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* zoom = new ControlZoom(true, estado.zoom(), this);
    _zoom = zoom;
    EstadoApp* e = &estado;
    // The control only asks for a step here; the figure it shows comes back from the state through
    // zoomCambio, so the state holds the one zoom value.
    connect(zoom, &ControlZoom::cambiarZoom, this, [e](int paso) { errores::proteger([e, paso] { e->cambiarZoom(paso); }); });
    connect(&estado, &EstadoApp::zoomCambio, zoom, [zoom](double z) { zoom->ponerZoom(z); });

    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    // Shared between eventFilter, which writes the pointer position into it, and the logo, which
    // receives it at construction and so must be created after it.
    _inclinacion = new InclinacionLogo;
    _inclinacion->setParent(this);
    _logo = new Logo3D(icono, 88, MovimientoLogo::flotando, true, _inclinacion, contenido);
    col->addWidget(_logo, 0, Qt::AlignHCenter);
    _nombre = etiqueta(estado.nombreTienda(), contenido, 24, QFont::Bold, QStringLiteral("nombreTienda"));
    col->addWidget(_nombre);
    col->addWidget(new RelojChile(true, contenido), 0, Qt::AlignHCenter);
    col->addWidget(etiqueta(QStringLiteral("Escribe tu PIN"), contenido, 18, QFont::DemiBold, QStringLiteral("escribeTuPin")));
    _campo = new CampoPin(QString(), true, contenido);
    _campo->setObjectName(QStringLiteral("campoPinLogin"));
    QLineEdit* entrada = _campo->entrada();
    entrada->setAlignment(Qt::AlignCenter);
    entrada->setAccessibleName(QStringLiteral("PIN"));
    // Sizes are worked out inside the callback, so each run uses the px() scale of that moment.
    alAjustar(entrada, [entrada] {
        QFont f = fuente(28, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, pxf(10));
        entrada->setFont(f);
        entrada->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(px(28)));
    });
    _campo->alEnviar = [this] { errores::lanzar(_entrar()); };
    col->addWidget(_campo);
    _entrarBoton = new BotonPrincipal(QStringLiteral("Entrar"), [this] { errores::lanzar(_entrar()); }, contenido);
    _entrarBoton->setObjectName(QStringLiteral("botonEntrar"));
    _entrarBoton->ponerIcono(iconos::entrar);
    _entrarBoton->ponerGrande(true);
    _entrarBoton->ponerAnchoCompleto(true);
    col->addWidget(_entrarBoton);
    _olvide = new QPushButton(QStringLiteral("Olvidé mi PIN"), contenido);
    _olvide->setObjectName(QStringLiteral("botonOlvide"));
    _olvide->setProperty("tipo", QStringLiteral("texto"));
    // Reachable with Tab, but a click on it does not take the focus from the PIN field.
    _olvide->setFocusPolicy(Qt::TabFocus);
    connect(_olvide, &QPushButton::clicked, this, [this] { errores::lanzar(_olvidePin()); });
    col->addWidget(_olvide, 0, Qt::AlignHCenter);
    // When the flag is already set no notice is built and _avisoDemo stays null, which refrescar
    // and avisoDemo() allow for.
    if (!ajustes::pinDemoCambiado.puesta(estado.pos().base())) {
        // The PINs the core gives the two demonstration users (a build may choose its own).
        _avisoDemo = new Aviso(QStringLiteral("Datos de demostración. PIN Administrador: ") + RepoUsuarios::pinDemoAdmin() +
                                   QStringLiteral(" · PIN Cajero: ") + RepoUsuarios::pinDemoCajero() +
                                   QStringLiteral(". Cámbialos en Configuración."),
                               TipoAviso::info, nullptr, contenido);
        _avisoDemo->setObjectName(QStringLiteral("avisoDemo"));
        col->addWidget(_avisoDemo);
    }
    auto* panel = new Panel(contenido, 28, this);
    _tarjeta = panel;
    _tarjeta->setObjectName(QStringLiteral("tarjetaLogin"));

    _bloqueo.setSingleShot(true);
    // A single-shot timer is already inactive when it fires, so refrescar finds bloqueado() false
    // and enables the field. That has to come before setFocus, because a disabled widget cannot
    // take the focus.
    errores::conectar(&_bloqueo, &QTimer::timeout, this, [this] {
        _ponerError(std::nullopt);
        refrescar();
        // A dialog open over the login keeps the keyboard: the field takes it when the dialog closes.
        if (Dialogo::abiertos(this).isEmpty())
            _campo->entrada()->setFocus();
    });
    _sacudida.setDuration(420);
    _sacudida.setStartValue(0.0);
    _sacudida.setEndValue(1.0);
    connect(&_sacudida, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        // Five half swings that die away: t = 0.1 gives 10 * 0.9 = 9 to the right, t = 0.3 gives 7
        // to the left, t = 0.5 gives 5 to the right, and t = 1 gives 0. The px() scale is applied
        // later, in colocarTarjeta.
        _desplazamientoX = std::sin(M_PI * 5 * t) * 10 * (1 - t);
        colocarTarjeta();
    });
    connect(&_sacudida, &QVariantAnimation::finished, this, [this] {
        _desplazamientoX = 0;
        colocarTarjeta();
    });
    _entrada.setStartValue(0.0);
    _entrada.setEndValue(1.0);
    _entrada.setEasingCurve(Movimiento::curvaEntrada());
    connect(&_entrada, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The card starts 24 below its place and rises to it as the value goes from 0 to 1.
        _desplazamientoY = (1 - v.toDouble()) * 24;
        colocarTarjeta();
    });
    // Mouse moves over the card go to its children, not to this widget, hence a filter on the
    // whole application. It is installed after _inclinacion and _tarjeta are set, since
    // eventFilter uses both.
    qApp->installEventFilter(this);
    AlcanceApp::de(estado, this, [this] { refrescar(); });
    alAjustar(this, [this] { colocarTarjeta(); });
    refrescar();
}

QString PantallaLogin::error() const { return _campo->error(); }

// Reads name, icon and lock afresh, so it can run at any moment and any number of times. Whoever
// starts or ends the lock must change the timer first and call this afterwards.
void PantallaLogin::refrescar() {
    _nombre->setText(_estado.nombreTienda());
    const Icono icono = IconoTienda::porId(_estado.iconoTiendaId()).icono;
    _logo->ponerIcono(icono);
    _patron->ponerIcono(icono);
    const bool cerrada = bloqueado();
    _campo->entrada()->setEnabled(!cerrada);
    _entrarBoton->setEnabled(!cerrada);
    // The notice goes away once the demonstration PINs have been changed. Deleting it nulls the
    // QPointer, so later calls skip this block, and the card is measured again without it.
    if (_avisoDemo && ajustes::pinDemoCambiado.puesta(_estado.pos().base())) {
        delete _avisoDemo.data();
        colocarTarjeta();
    }
    update();
}

void PantallaLogin::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt sends a show event each time the screen reappears; the entrance and the first focus
    // happen only once.
    if (_mostrada)
        return;
    _mostrada = true;
    const int ms = Movimiento::duracion(this, 520);
    // With a duration of 0 the animation does not start, and _desplazamientoY keeps its initial 0,
    // so the card is in place at once.
    if (ms > 0) {
        _entrada.setDuration(ms);
        _entrada.start();
    }
    _campo->entrada()->setFocus();
}

void PantallaLogin::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    colocarTarjeta();
}

// Resizes, scale changes, both animations and changes of notice all end here. It computes
// everything from the current size and offsets, so repeated calls do not add up.
void PantallaLogin::colocarTarjeta() {
    _patron->setGeometry(rect());
    _zoom->adjustSize();
    _zoom->move(width() - _zoom->width() - px(16), px(16));
    _tarjeta->setFixedWidth(std::min(px(420), width() - px(32)));
    // The notice wraps: its height depends on the card's width.
    QWidget* hijo = static_cast<Panel*>(_tarjeta)->hijo();
    // The same 28 given to Panel in the constructor; change both together. At a scale of 1, a 420
    // wide card leaves 420 - 56 = 364 for the text, and 56 is added back to the height.
    const int relleno = px(28);
    int alto = _tarjeta->sizeHint().height();
    if (hijo && hijo->hasHeightForWidth())
        alto = std::max(alto, hijo->heightForWidth(_tarjeta->width() - 2 * relleno) + 2 * relleno);
    // In a low window the card is cut to the window's height, so its top edge stays visible.
    const int h = std::min(alto, height());
    _tarjeta->resize(_tarjeta->width(), h);
    _tarjeta->move((width() - _tarjeta->width()) / 2 + px(_desplazamientoX),
                   std::max(0, (height() - h) / 2) + px(_desplazamientoY));
    // In a narrow window the card can reach the corner of the zoom control, which must stay
    // clickable on top.
    _zoom->raise();
}

void PantallaLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor marca = Colores::marca();
    // Centred towards the top left, radius 1.6 of the larger half side.
    const QPointF centro(width() * 0.1, height() * 0.05);
    // For 1000 x 600 the centre is (100, 30) and the radius 800, so the plain brand colour is
    // reached 440 from the centre.
    const double radio = 1.6 * std::max(width(), height()) / 2.0;
    QRadialGradient g(centro, radio);
    g.setColorAt(0, colores::mezclar(marca, Qt::white, 0.12));
    g.setColorAt(0.55, marca);
    g.setColorAt(1, Colores::marcaHover());
    p.fillRect(rect(), g);
}

bool PantallaLogin::eventFilter(QObject* o, QEvent* e) {
    // The logo follows the pointer anywhere over the screen, also over the card's children.
    if (e->type() == QEvent::MouseMove && width() > 0 && height() > 0) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && (w == this || isAncestorOf(w))) {
            // The event's own position is relative to the child that received it, so the global
            // one is mapped back to this screen.
            const QPointF pos = mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition());
            // Scales each axis to -1..1 with 0 in the middle: in an 800 wide screen, x = 600 gives
            // 0.5.
            _inclinacion->poner(QPointF(pos.x() / width() * 2 - 1, pos.y() / height() * 2 - 1));
        }
    } else if (e->type() == QEvent::Leave && o == window()) {
        _inclinacion->poner(QPointF(0, 0));
    } else if (e->type() == QEvent::LayoutRequest && o == _tarjeta) {
        // The card's content changed height (the lock notice under the field): measured again once its
        // layouts have settled, or the card kept its old height and cut its last notice.
        QTimer::singleShot(0, this, [this] { colocarTarjeta(); });
    }
    return QWidget::eventFilter(o, e);
}

// nullopt removes the message. The card is placed again because the message changes the height of
// its content.
void PantallaLogin::_ponerError(std::optional<QString> error) {
    _campo->ponerError(std::move(error));
    colocarTarjeta();
}

QCoro::Task<void> PantallaLogin::_entrar() {
    // _ocupada stays set while the "who are you" dialog is open, so a second Enter or click cannot
    // open another one.
    if (bloqueado() || _ocupada)
        co_return;
    QPointer<PantallaLogin> yo(this);
    EstadoApp& estado = AlcanceApp::leer(_estado);
    const QList<Usuario> usuarios = estado.pos().usuarios().autenticarPorPin(_campo->texto());
    // The field is emptied after each lookup, whatever the outcome, so the next attempt starts
    // from nothing.
    _campo->ponerTexto(QString());
    if (usuarios.isEmpty()) {
        _fallido();
        co_return;
    }
    Usuario elegido = usuarios.first();
    if (usuarios.size() > 1) {
        _ocupada = true;
        auto pregunta = login::quienEres(this, usuarios);
        const std::optional<Usuario> u = co_await pregunta;
        // The screen may have been destroyed while the dialog waited; no member may be touched
        // before this check.
        if (!yo)
            co_return;
        _ocupada = false;
        // Cancelling neither enters nor counts as a failure: after three wrong PINs, _fallidos is
        // still 3.
        if (!u) {
            _campo->entrada()->setFocus();
            co_return;
        }
        elegido = *u;
    }
    _fallidos = 0;
    estado.entrar(elegido);
}

void PantallaLogin::_fallido() {
    ++_fallidos;
    if (_fallidos < 5) {
        if (Movimiento::duracion(this, 420) > 0) {
            // start() does nothing on a running animation, so it is stopped first and a quick
            // second mistake shakes from the beginning.
            _sacudida.stop();
            _sacudida.start();
        }
        _ponerError(QStringLiteral("PIN incorrecto. Inténtalo de nuevo."));
        _campo->entrada()->setFocus();
        return;
    }
    // Cleared as the lock begins, so five new attempts are available when it ends.
    _fallidos = 0;
    _bloqueo.stop();
    _bloqueo.start(msBloqueo);
    _ponerError(QStringLiteral("Demasiados intentos. Espera 30 segundos y vuelve a intentarlo."));
    // Must follow the start of the timer, or bloqueado() would still be false and the field would
    // stay enabled.
    refrescar();
}

QCoro::Task<void> PantallaLogin::_olvidePin() {
    QPointer<PantallaLogin> yo(this);
    auto dialogo = pin_olvidado::abrir(this, _estado);
    co_await dialogo;
    // During a lock the field is disabled, and the timer's handler gives it the focus later.
    if (yo && !bloqueado())
        _campo->entrada()->setFocus();
}

namespace login {
// The list is taken by value: the coroutine keeps its own copy and can still index it after the
// wait. Each button closes the dialog with its index plus one, which leaves 0 for Cancel.
QCoro::Task<std::optional<Usuario>> quienEres(QWidget* contexto, QList<Usuario> usuarios) {
    auto* d = new Dialogo(contexto, QStringLiteral("¿Quién eres?"), true, 380);
    d->setObjectName(QStringLiteral("dialogoQuienEres"));
    auto* texto = new QLabel(QStringLiteral("Este PIN lo tienen varias personas. Elige tu nombre y luego pide al "
                                            "administrador que te dé un PIN propio en Configuración."));
    texto->setWordWrap(true);
    d->cuerpo()->addWidget(texto);
    for (int i = 0; i < usuarios.size(); ++i) {
        const Usuario& u = usuarios[i];
        auto* b = new QPushButton(u.nombre + QStringLiteral(" · ") + u.rol.etiqueta());
        b->setObjectName(QStringLiteral("persona_%1").arg(i));
        b->setStyleSheet(QStringLiteral("font-size: %1px;").arg(px(17)));
        QObject::connect(b, &QPushButton::clicked, d, [d, i] { d->cerrar(i + 1); });
        d->cuerpo()->addWidget(b);
    }
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setProperty("tipo", QStringLiteral("texto"));
    QObject::connect(cancelar, &QPushButton::clicked, d, [d] { d->cerrar(0); });
    d->acciones()->addWidget(cancelar);
    d->open();
    const int r = co_await d->resultado();
    // The third person has i = 2, closes with 3 and is read back as usuarios[2]. Any result
    // outside 1..size counts as no choice.
    if (r >= 1 && r <= usuarios.size())
        co_return usuarios[r - 1];
    co_return std::nullopt;
}
}  // namespace login
