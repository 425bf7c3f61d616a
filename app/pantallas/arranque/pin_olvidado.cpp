/*
 * Replaces a lost administrator PIN in two pages of one dialog. The first page shows a number and
 * takes the key received for it; _seguir awaits the check of that key, and success sets
 * _verificado and calls _paso2, which builds the page for the new PIN. _guardar then validates the
 * PIN, stores it, records the change and closes with 1. _verificado also decides which page's
 * error display _ponerError and error() use, so it must change in step with the page.
 */
#include "pantallas/arranque/pin_olvidado.h"

#include "clave_pin.h"
#include "db/ajustes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/estilo_texto.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pin_olvidado {
// The checks run in order and the first failure gives the message. "12a4" typed twice stops at the
// form; "4073" typed twice passes the form and the repetition and stops at the list of easy PINs.
std::optional<QString> validarPinNuevo(const QString& pin, const QString& repeticion) {
    // Anchored so that the whole text must match: without it "1234567" would pass, since it
    // contains six digits in a row.
    static const QRegularExpression forma(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,6}")));
    if (!forma.match(pin).hasMatch())
        return QStringLiteral("El PIN debe tener entre 4 y 6 números.");
    if (repeticion != pin)
        return QStringLiteral("Los dos PIN no coinciden.");
    // The demonstration PINs (whatever this build set them to) and the sample codes shown in the guides.
    const QStringList faciles{RepoUsuarios::pinDemoAdmin(), RepoUsuarios::pinDemoCajero(), QStringLiteral("4073"),
                              QStringLiteral("790218")};
    if (faciles.contains(pin))
        return QStringLiteral("Ese PIN es muy fácil de adivinar. Elige otro.");
    return std::nullopt;
}

// Without a user id nobody is marked and only the check of all active users runs.
void registrarPinCambiado(EstadoApp& estado, const std::optional<QString>& usuarioId) {
    BaseLocal& base = estado.pos().base();
    if (usuarioId)
        ajustes::pinCambiado.poner(base, *usuarioId);
    // One active user without a mark ends the method, so with two active users the first change
    // leaves the general flag unset and the second sets it.
    for (const Usuario& u : estado.pos().usuarios().activos())
        if (!ajustes::pinCambiado.puesta(base, u.id))
            return;
    ajustes::pinDemoCambiado.poner(base);
}

// The dialog's result is dropped here, so a caller cannot tell a changed PIN from a cancelled
// dialog.
QCoro::Task<void> abrir(QWidget* contexto, EstadoApp& estado) {
    auto* d = new DialogoPinOlvidado(contexto, estado, firma::clavePublicaIntegrada());
    d->open();
    co_await d->resultado();
}
}  // namespace pin_olvidado

DialogoPinOlvidado::DialogoPinOlvidado(QWidget* contexto, EstadoApp& estado, QByteArray clavePublica)
    : Dialogo(contexto, QStringLiteral("Olvidé mi PIN"), true, 480), _estado(estado),
      _clavePublica(std::move(clavePublica)) {
    setObjectName(QStringLiteral("dialogoPinOlvidado"));
    // Computed once and kept: the text shown, the text copied and the number the key is checked
    // against must be the same.
    _numero = ClavePin::numero(estado.codigoMaquina(), estado.pos().desafioPin());
    _pasos = new QStackedWidget;
    cuerpo()->addWidget(_pasos);

    auto* paso1 = new QWidget;
    auto* c1 = new QVBoxLayout(paso1);
    c1->setContentsMargins(0, 0, 0, 0);
    auto* texto = new QLabel(QStringLiteral("Si eres cajero, pídele al administrador que te ponga un PIN nuevo en "
                                            "Configuración.\n\nSi eres el administrador, envía este número a quien te "
                                            "instaló la tarvo. Te responderá con una clave:"));
    texto->setWordWrap(true);
    c1->addWidget(texto);
    auto* caja = new QFrame;
    caja->setObjectName(QStringLiteral("cajaNumero"));
    // The name selector keeps the background and the rounded corners to this frame; a rule without
    // it would also reach the labels inside.
    caja->setStyleSheet(QStringLiteral("#cajaNumero { background: %1; border-radius: %2px; }")
                            .arg(colores::neutro.name())
                            .arg(px(8)));
    auto* filaNumero = new QHBoxLayout(caja);
    auto* numero = new QLabel(_numero);
    numero->setObjectName(QStringLiteral("numeroEquipo"));
    numero->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fn = fuente(30, QFont::Bold);
    fn.setLetterSpacing(QFont::AbsoluteSpacing, pxf(2));
    // Scaled down to fit the box when the number is long.
    const int disponible = px(480) - px(120);
    // Measured after the letter spacing is set, so the spacing counts. With 360 pixels available,
    // a text 720 wide in a 40 pixel font goes down to 40 * 360 / 720 = 20; the size never goes
    // below 8.
    const int ancho = QFontMetrics(fn).horizontalAdvance(_numero);
    if (ancho > disponible && ancho > 0)
        fn.setPixelSize(std::max(8, fn.pixelSize() * disponible / ancho));
    numero->setFont(fn);
    // The size is repeated here because a style sheet's font wins over setFont. pixelSize() is -1
    // for a font sized in points, hence the fallback.
    numero->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(fn.pixelSize() > 0 ? fn.pixelSize() : px(30)));
    filaNumero->addWidget(numero, 1);
    auto* copiar = new QToolButton;
    copiar->setObjectName(QStringLiteral("botonCopiarNumero"));
    copiar->setToolTip(QStringLiteral("Copiar número"));
    copiar->setAccessibleName(QStringLiteral("Copiar número"));
    copiar->setIcon(iconos::qicon(iconos::copiar, px(22), colores::texto));
    copiar->setIconSize(QSize(px(22), px(22)));
    connect(copiar, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(_numero);
        comunes::mostrarMensaje(this, QStringLiteral("Número copiado. Pégalo en WhatsApp o en un correo."));
    });
    filaNumero->addWidget(copiar);
    c1->addWidget(caja);
    auto* etiquetaClave = new QLabel(QStringLiteral("Clave"));
    etiquetaClave->setProperty("estilo", QStringLiteral("etiquetaCampo"));
    c1->addWidget(etiquetaClave);
    _clave = new QPlainTextEdit;
    _clave->setObjectName(QStringLiteral("campoClave"));
    _clave->setPlaceholderText(QStringLiteral("Pega aquí la clave (empieza con ") + ClavePin::etiqueta().left(3) +
                               QStringLiteral(")"));
    _clave->setFont(fuente(14));
    // Tab moves on to the next control instead of typing a tab into the key.
    _clave->setTabChangesFocus(true);
    _clave->setFixedHeight(QFontMetrics(_clave->font()).lineSpacing() * 3 + px(24));
    c1->addWidget(_clave);
    _errorClave = new QLabel;
    _errorClave->setObjectName(QStringLiteral("errorClave"));
    _errorClave->setProperty("estilo", QStringLiteral("error"));
    _errorClave->setWordWrap(true);
    _errorClave->hide();
    c1->addWidget(_errorClave);
    _pasos->addWidget(paso1);

    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    cancelar->setProperty("tipo", QStringLiteral("texto"));
    connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(cancelar);
    _principal = new BotonPrincipal(QStringLiteral("Seguir"), [this] { errores::lanzar(_seguir()); });
    _principal->setObjectName(QStringLiteral("botonPrincipalPin"));
    acciones()->addWidget(_principal);
    ponerPredeterminado(_principal);
}

QString DialogoPinOlvidado::error() const {
    // isVisibleTo ignores whether the dialog itself is on screen, so an error already set is
    // reported even before it is shown.
    if (!_verificado)
        return _errorClave->isVisibleTo(this) ? _errorClave->text() : QString();
    return _repetir ? _repetir->error() : QString();
}

// No value clears the error. On the second page every message goes to the repetition field, also
// when the first PIN field is at fault.
void DialogoPinOlvidado::_ponerError(std::optional<QString> e) {
    if (!_verificado) {
        _errorClave->setText(e.value_or(QString()));
        _errorClave->setVisible(e.has_value());
    } else if (_repetir) {
        _repetir->ponerError(std::move(e));
    }
}

QCoro::Task<void> DialogoPinOlvidado::_seguir() {
    // A second press during the check is ignored; two checks that both succeeded would build the
    // second page twice.
    if (_verificado || _revisando)
        co_return;
    const QString codigo = _clave->toPlainText();
    if (codigo.trimmed().isEmpty()) {
        _ponerError(QStringLiteral("Pega aquí la clave que te enviaron."));
        co_return;
    }
    // The dialog can be destroyed while the check is awaited, so no member may be touched
    // afterwards until this pointer is tested.
    QPointer<DialogoPinOlvidado> yo(this);
    _revisando = true;
    auto revision = ClavePin::verificar(codigo, _numero, _clavePublica);
    const bool ok = co_await revision;
    if (!yo)
        co_return;
    // Released before the result is looked at, so that another key can be tried after a wrong one.
    _revisando = false;
    if (!ok) {
        _ponerError(QStringLiteral("Esa clave no sirve para este número. Cópiala entera, tal como te la enviaron."));
        co_return;
    }
    // Must come before _verificado is set: from then on errors go to the second page and the old
    // label would keep its text.
    _ponerError(std::nullopt);
    _verificado = true;
    _paso2();
}

// Runs once, after the key is accepted. The first active administrator is the default, so with a
// single one no selector is built and _quien stays null.
void DialogoPinOlvidado::_paso2() {
    for (const Usuario& u : _estado.pos().usuarios().activos())
        if (u.esAdmin())
            _admins << u;
    if (!_admins.isEmpty())
        _admin = _admins.first();
    if (auto* t = findChild<QLabel*>(QStringLiteral("tituloDialogo")))
        t->setText(QStringLiteral("Elige tu PIN nuevo"));
    auto* paso2 = new QWidget;
    auto* c2 = new QVBoxLayout(paso2);
    c2->setContentsMargins(0, 0, 0, 0);
    if (_admins.size() >= 2) {
        auto* etiqueta = new QLabel(QStringLiteral("¿Quién eres?"));
        etiqueta->setProperty("estilo", QStringLiteral("etiquetaCampo"));
        c2->addWidget(etiqueta);
        _quien = new QComboBox;
        _quien->setObjectName(QStringLiteral("quienEres"));
        for (const Usuario& u : _admins)
            _quien->addItem(u.nombre, u.id);
        // Items were added in the order of _admins, so the index serves for both. Connecting after
        // filling skips the signal of the first item, which _admin already holds.
        connect(_quien, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0 && i < _admins.size())
                _admin = _admins[i];
        });
        c2->addWidget(_quien);
    }
    _pin = new CampoPin(QStringLiteral("PIN nuevo (4 a 6 números)"), true);
    _pin->setObjectName(QStringLiteral("pinNuevo"));
    c2->addWidget(_pin);
    _repetir = new CampoPin(QStringLiteral("Repite el PIN"));
    _repetir->setObjectName(QStringLiteral("pinRepetido"));
    _repetir->alEnviar = [this] { errores::proteger([this] { _guardar(); }); };
    c2->addWidget(_repetir);
    _pasos->addWidget(paso2);
    _pasos->setCurrentWidget(paso2);
    // The main button changes with the step.
    _principal->hide();
    // Deleted later because _seguir was started from this button's own callback, which may still
    // be running if the check finished without suspending.
    _principal->deleteLater();
    _principal = new BotonPrincipal(QStringLiteral("Guardar PIN"), [this] { errores::proteger([this] { _guardar(); }); });
    _principal->setObjectName(QStringLiteral("botonPrincipalPin"));
    acciones()->addWidget(_principal);
    ponerPredeterminado(_principal);
    _pin->entrada()->setFocus();
}

void DialogoPinOlvidado::_guardar() {
    if (!_verificado || !_pin)
        return;
    if (const std::optional<QString> e = pin_olvidado::validarPinNuevo(_pin->texto(), _repetir->texto())) {
        _ponerError(e);
        return;
    }
    if (!_admin)
        return;
    // If storing fails the dialog stays open with the reason, and the user is not marked as having
    // changed the PIN.
    try {
        _estado.pos().recuperarPin(*_admin, _pin->texto());
    } catch (...) {
        _ponerError(errores::explicarError(std::current_exception()));
        return;
    }
    pin_olvidado::registrarPinCambiado(_estado, _admin->id);
    // Observers are told (the login's demonstration notice may go).
    _estado.huboCambios();
    // Window and message are taken before closing, so nothing after cerrar reads the dialog's
    // members. The message goes to the parent because the dialog is closed, and the pointer covers
    // a parent that is gone by then.
    QPointer<QWidget> ventana = parentWidget();
    const QString mensaje = QStringLiteral("PIN de ") + _admin->nombre + QStringLiteral(" cambiado. Entra con el nuevo.");
    cerrar(1);
    if (ventana)
        comunes::mostrarMensaje(ventana, mensaje);
}
