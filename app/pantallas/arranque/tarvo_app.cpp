#include "pantallas/arranque/tarvo_app.h"

#include "errores.h"
#include "estado.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "pantallas/arranque/bienvenida.h"
#include "pantallas/arranque/login.h"
#include "pantallas/marco/marco.h"
#include "widgets/comunes.h"
#include "widgets/fundido.h"

#include <QResizeEvent>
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

void Raiz::refrescar() {
    const QString clave = clavePara(_estado);
    if (clave == _clave && _actual)
        return;
    _clave = clave;
    // The old screen as it looks now, painted once: the switch fades it out from this image, and the screen
    // itself goes at once instead of being painted again on every frame of the fade.
    const int ms = Movimiento::duracion(this, 320);
    QPointer<QWidget> vieja = _actual;
    QPixmap imagenVieja;
    if (ms > 0 && vieja && vieja->isVisible() && !size().isEmpty())
        imagenVieja = vieja->grab();
    QWidget* nueva;
    if (clave == QLatin1String("bienvenida"))
        nueva = errores::construirParte([this] { return new PantallaBienvenida(_estado); }, this);
    else if (clave == QLatin1String("login"))
        nueva = errores::construirParte([this] { return new PantallaLogin(_estado); }, this);
    else
        nueva = errores::construirParte([this] { return new Marco(_estado); }, this);
    nueva->setParent(this);
    nueva->setObjectName(nueva->objectName().isEmpty() ? clave : nueva->objectName());
    nueva->setGeometry(rect());
    _actual = nueva;
    nueva->show();
    nueva->raise();
    if (vieja) {
        vieja->hide();
        vieja->deleteLater();
    }
    delete _fundido.data();
    if (!imagenVieja.isNull()) {
        // The new screen stays live underneath (the login's card rises as it enters): only the old image is
        // drawn over it, mixing the two as a cross-fade of both would.
        _fundido = new Fundido(this, imagenVieja, QPixmap(), Fundido::Forma::con(ms, ms));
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
