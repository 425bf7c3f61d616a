#include "pantallas/arranque/tarvo_app.h"

#include "errores.h"
#include "estado.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "pantallas/arranque/bienvenida.h"
#include "pantallas/arranque/login.h"
#include "pantallas/marco/marco.h"
#include "widgets/comunes.h"
#include "widgets/fundido.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstring>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

TarvoApp::TarvoApp(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("tarvoApp"));
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    auto* raiz = new Raiz(estado);
    EstadoApp* e = &estado;
    _ajuste = new AjustePantalla(raiz, estado.zoom(), [e](int paso) { e->cambiarZoom(paso); }, this);
    capa->addWidget(_ajuste);
    connect(&estado, &EstadoApp::zoomCambio, _ajuste, [this](double z) { _ajuste->ponerZoom(z); });
    // Messages shown from code without a screen at hand appear at the bottom of this interface. The window's
    // message area exists from the start, so the very first failure after a start is shown too.
    errores::mensajero = this;
    AreaMensajes::de(this);
    foco::vigilar();
}

TarvoApp::~TarvoApp() {
    if (errores::mensajero == this)
        errores::mensajero = nullptr;
}

Raiz::Raiz(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("raiz"));
    _pausa = new QTimer(this);
    _pausa->setSingleShot(true);
    errores::conectar(_pausa, &QTimer::timeout, this, [this] { armarTramo(); }, false);
    AlcanceApp::de(estado, this, [this] { refrescar(); });
    refrescar();
}

QString Raiz::clavePara(EstadoApp& estado) {
    const std::optional<Usuario>& u = estado.usuario();
    if (estado.faltaRubro()) {
        // Without anyone logged in the welcome may only set up a fresh till; on a till with history an
        // administrator logs in first and the welcome acts as that person. A cashier keeps working.
        if (u ? u->esAdmin() : estado.tarvoNueva())
            return QStringLiteral("bienvenida");
    }
    if (!u)
        return QStringLiteral("login");
    return QStringLiteral("marco");
}

namespace {
// The time the frame's pieces may take between two frames of the progress screen, and the longest wait for such
// a frame (none comes when nothing on the screen moves). The progress bar moves about 30 times a second, so two
// turns may come between two of its frames: they share that time. After a longer stretch without a frame the time
// is renewed, or nothing would go on while nothing moves.
constexpr qint64 kTramoArmarNs = 6'000'000;
constexpr int kPausaArmarMs = 16;
constexpr qint64 kSinCuadroNs = 48'000'000;
// The progress screen's image is touched in this many stretches, one per turn of the pieces.
constexpr int kTramosLienzo = 32;
// The frame is uncovered at the end of its fade in this many bands, one per frame.
constexpr int kFranjasDestape = 6;
}  // namespace

void Raiz::refrescar() {
    const QString clave = clavePara(_estado);
    if (_armando) {
        if (clave == QLatin1String("marco"))
            return;  // the frame on its way is still the one called for
        delete _armando.data();
    }
    if (clave == _clave && _actual)
        return;
    if (clave == QLatin1String("marco") && qobject_cast<PantallaBienvenida*>(_actual.data())) {
        // The welcome's progress screen is up while the shop's choice is stored: the frame is built behind it a
        // few pieces between two of its frames, so it keeps moving, and takes its place once whole.
        _armando = new Marco(_estado, Marco::PorPiezas{}, this);
        _armando->setObjectName(QStringLiteral("marco"));
        _armando->setGeometry(rect());
        siguienteTramo();
        return;
    }
    _clave = clave;
    QWidget* nueva;
    if (clave == QLatin1String("bienvenida"))
        nueva = errores::construirParte([this] { return new PantallaBienvenida(_estado); }, this);
    else if (clave == QLatin1String("login"))
        nueva = errores::construirParte([this] { return new PantallaLogin(_estado); }, this);
    else
        nueva = errores::construirParte([this] { return new Marco(_estado); }, this);
    mostrar(nueva);
}

void Raiz::siguienteTramo() {
    // After the window's next frame, or after a short pause when none comes.
    if (_tramoPedido || !_armando)
        return;
    _tramoPedido = true;
    QWidget* ventana = window();
    if (ventana != _ventanaVigilada) {
        if (_ventanaVigilada)
            _ventanaVigilada->removeEventFilter(this);
        _ventanaVigilada = ventana;
        ventana->installEventFilter(this);
    }
    _pausa->start(kPausaArmarMs);
}

bool Raiz::eventFilter(QObject* o, QEvent* e) {
    if (o == _ventanaVigilada && e->type() == QEvent::UpdateRequest) {
        _usadoNs = 0;
        _desdeCuadro.start();
        // The frame is painted as this event is delivered; the pieces run right after it.
        if (_tramoPedido)
            _pausa->start(0);
        if (_porBorrar)
            _porBorrar->deleteLater();
    }
    return QWidget::eventFilter(o, e);
}

void Raiz::armarTramo() {
    _tramoPedido = false;
    if (!_armando)
        return;
    auto* marco = static_cast<Marco*>(_armando.data());
    if (!_desdeCuadro.isValid() || _desdeCuadro.nsecsElapsed() > kSinCuadroNs) {
        _usadoNs = 0;
        _desdeCuadro.start();
    }
    const qint64 tiempo = kTramoArmarNs - _usadoNs;
    if (tiempo < kTramoArmarNs / 4 || (_usadoNs > 0 && marco->entero())) {
        // Little left before the next frame (and the switch starts right after one): the next frame first.
        siguienteTramo();
        return;
    }
    QElapsedTimer reloj;
    reloj.start();
    const bool lienzoListo = tocarLienzo();
    if (!marco->entero() || !lienzoListo) {
        // A piece that fails is told like any other failure and the frame goes on with the next one: the
        // progress screen never stays up for good.
        errores::proteger([&] {
            // The next piece only when one like the last still fits (one at least).
            for (qint64 antes = reloj.nsecsElapsed();;) {
                const bool sigue = marco->construirPieza();
                // Every new widget asks to be polished (its style sheet applied) in a later turn: done here,
                // within the piece's time, rather than after it in the same frame.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
                const qint64 ahora = reloj.nsecsElapsed();
                if (!sigue || ahora + (ahora - antes) > tiempo)
                    break;
                antes = ahora;
            }
        }, false);
        _usadoNs += reloj.nsecsElapsed();
        // The switch, whole, in a turn of its own after the next frame.
        siguienteTramo();
        return;
    }
    QPointer<QWidget> listo = _armando;
    _armando = nullptr;
    if (!listo)
        return;
    if (clavePara(_estado) != QLatin1String("marco")) {
        delete listo.data();
        _lienzo = QImage();
        refrescar();
        return;
    }
    _clave = QStringLiteral("marco");
    mostrar(listo);
}

// One stretch of the progress screen's image touched; true once all of it is (or there is nothing to touch).
bool Raiz::tocarLienzo() {
    const qreal dpr = devicePixelRatioF();
    const QSize tamano = (QSizeF(size()) * dpr).toSize();
    if (tamano.isEmpty())
        return true;
    if (_lienzo.size() != tamano || _lienzo.devicePixelRatio() != dpr) {
        _lienzo = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
        _lienzo.setDevicePixelRatio(dpr);
        _filasTocadas = 0;
    }
    if (_filasTocadas >= _lienzo.height())
        return true;
    const int filas = std::min(_lienzo.height() - _filasTocadas, (_lienzo.height() + kTramosLienzo - 1) / kTramosLienzo);
    std::memset(_lienzo.scanLine(_filasTocadas), 0, size_t(_lienzo.bytesPerLine()) * size_t(filas));
    _filasTocadas += filas;
    return false;
}

void Raiz::mostrar(QWidget* nueva) {
    // The old screen as it looks now, painted once: the switch fades it out from this image, and the screen
    // itself goes at once instead of being painted again on every frame of the fade.
    const int ms = Movimiento::duracion(this, 320);
    QPointer<QWidget> vieja = _actual;
    QPixmap imagenVieja;
    QImage lienzo = std::move(_lienzo);
    _lienzo = QImage();
    const bool lienzoTocado = _filasTocadas >= lienzo.height();
    _filasTocadas = 0;
    if (ms > 0 && vieja && vieja->isVisible() && !size().isEmpty()) {
        QWidget* aspecto = vieja;
        // The welcome's progress screen covers all of it: its image is the welcome's, for a fraction of the paint.
        if (auto* b = qobject_cast<PantallaBienvenida*>(vieja.data());
            b && b->preparando() && b->preparando()->isVisible() && b->preparando()->geometry() == b->rect())
            aspecto = b->preparando();
        if (lienzoTocado && !lienzo.isNull() && lienzo.deviceIndependentSize().toSize() == aspecto->size() &&
            lienzo.devicePixelRatio() == aspecto->devicePixelRatioF()) {
            // Painted as QWidget::grab paints it, into memory already touched (and cleared: all transparent).
            aspecto->render(&lienzo, QPoint(), QRegion(),
                            QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
            imagenVieja = QPixmap::fromImage(std::move(lienzo), Qt::NoFormatConversion);
        } else {
            imagenVieja = aspecto->grab();
        }
    }
    lienzo = QImage();
    if (nueva->parentWidget() != this)
        nueva->setParent(this);
    nueva->setObjectName(nueva->objectName().isEmpty() ? _clave : nueva->objectName());
    nueva->setGeometry(rect());
    _actual = nueva;
    nueva->show();
    nueva->raise();
    delete _porBorrar.data();
    if (vieja) {
        vieja->hide();
        // Deleting the welcome takes a good part of a frame: after the switch's first one, when its frames are
        // watched (the frame was built behind the progress screen), otherwise at once. Meanwhile it reads no
        // change.
        if (!imagenVieja.isNull() && _ventanaVigilada == window()) {
            AlcanceApp::apartar(vieja, true);
            _porBorrar = vieja;
        } else {
            vieja->deleteLater();
        }
    }
    delete _fundido.data();
    // A frame built behind the progress screen has rehearsed its first paint into an image, which is the frame as
    // it shows: the fade is drawn from the two images and the live frame uncovered a band at a time at the end,
    // so no frame of the fade paints the frame's widgets whole.
    auto* marco = qobject_cast<Marco*>(nueva);
    if (!imagenVieja.isNull()) {
        QPixmap imagenNueva = marco ? marco->tomarEnsayo() : QPixmap();
        const bool conImagen = !imagenNueva.isNull();
        // Otherwise the new screen stays live underneath (the login's card rises as it enters): only the old
        // image is drawn over it, mixing the two as a cross-fade of both would. The images are handed over, not
        // shared, so that the switch paints into the new one without copying it.
        _fundido = new Fundido(this, std::move(imagenVieja), std::move(imagenNueva), Fundido::Forma::con(ms, ms));
        if (conImagen)
            _fundido->destaparPorFranjas(nueva, kFranjasDestape);
    } else if (marco) {
        marco->soltarEnsayo();
    }
    // The screen has put the focus in its own field as it was shown; the whole screen takes it only when
    // it named none.
    comunes::enfocarPantalla(nueva);
}

void Raiz::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            w->setGeometry(rect());
}
