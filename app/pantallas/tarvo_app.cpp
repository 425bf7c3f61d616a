#include "pantallas/tarvo_app.h"

#include "errores.h"
#include "estado.h"
#include "pantallas/ajuste_pantalla.h"
#include "pantallas/bienvenida.h"
#include "pantallas/login.h"
#include "pantallas/marco.h"
#include "widgets/comunes.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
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
    QPointer<QWidget> vieja = _actual;
    _actual = nueva;
    nueva->show();
    nueva->raise();
    const int ms = Movimiento::duracion(this, 320);
    if (vieja) {
        if (ms <= 0) {
            vieja->hide();
            vieja->deleteLater();
        } else {
            auto* efectoViejo = new QGraphicsOpacityEffect(vieja);
            vieja->setGraphicsEffect(efectoViejo);
            auto* sale = new QPropertyAnimation(efectoViejo, "opacity", vieja);
            sale->setDuration(ms);
            sale->setStartValue(1.0);
            sale->setEndValue(0.0);
            sale->setEasingCurve(QEasingCurve::InCubic);
            connect(sale, &QPropertyAnimation::finished, vieja, [vieja] {
                if (vieja)
                    vieja->deleteLater();
            });
            sale->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    if (ms > 0 && vieja) {
        auto* efecto = new QGraphicsOpacityEffect(nueva);
        nueva->setGraphicsEffect(efecto);
        auto* entra = new QPropertyAnimation(efecto, "opacity", nueva);
        entra->setDuration(ms);
        entra->setStartValue(0.0);
        entra->setEndValue(1.0);
        entra->setEasingCurve(Movimiento::curvaEntrada());
        QPointer<QWidget> n(nueva);
        connect(entra, &QPropertyAnimation::finished, nueva, [n] {
            // Effects cost a repaint of everything below; none stays once the fade is over.
            if (n)
                n->setGraphicsEffect(nullptr);
        });
        entra->start(QAbstractAnimation::DeleteWhenStopped);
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
