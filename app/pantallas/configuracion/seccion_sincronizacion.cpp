/*
 * Paints the state of the cloud connection and lets an administrator connect, send what is pending
 * or disconnect. One method, refrescar, draws the panel from the app state plus the busy flag, the
 * last error and the password toggle, and shows either the connected view or the form. The buttons
 * launch coroutines that check rights, raise the busy flag, wait for the cloud or the engine, and
 * lower the flag, which repaints. The panel or the state can go away during a wait, so the
 * coroutines hold QPointers and test them before touching members again.
 */
#include "pantallas/configuracion/seccion_sincronizacion.h"

#include "errores.h"
#include "db/ajustes.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pantallas/configuracion/titulo_panel.h"
#include "pos.h"
#include "sync_supabase.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr Icono iconoSincronizar{0xe627, "sync"};
constexpr Icono iconoNube{0xe2bd, "cloud"};
constexpr Icono iconoOjoTachado{0xe8f5, "visibility_off"};

QLabel* ayudaDeCampo(const QString& texto, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setProperty("estilo", "secundario");
    return l;
}

// A field's label, the field and its help under it.
QWidget* campoCon(const QString& etiqueta, QLineEdit* campo, const QString& ayuda, QWidget* padre) {
    // Builds its own container so that label, field and help can be placed in the form as one
    // unit, for instance side by side in the account row.
    auto* w = new QWidget(padre);
    auto* c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(4);
    c->addWidget(campo_texto::etiquetaCampo(etiqueta, w));
    // The field arrives as a child of the form and moves into the container here, so it is
    // destroyed together with its label and help.
    campo->setParent(w);
    campo->setAccessibleName(etiqueta);
    c->addWidget(campo);
    // An empty help text adds no label, so no blank line is left under fields such as the URL.
    if (!ayuda.isEmpty())
        c->addWidget(ayudaDeCampo(ayuda, w));
    return w;
}

// Only exactly 1 takes the singular: 1 gives "producto", while 0 and 2 give "productos".
QString palabra(qint64 n, const QString& singular, const QString& plural) { return n == 1 ? singular : plural; }
}  // namespace

// The refresh callback is handed over before the widgets below exist. Since refrescar follows
// their pointers, it must not run until the constructor has built them; the call at the end paints
// the panel for the first time.
SeccionSincronizacion::SeccionSincronizacion(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionSincronizacion"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new Titulo(QStringLiteral("Sincronización con la app del dueño"),
                               QStringLiteral("Envía ventas, turnos y productos a Supabase. Sin internet la tarvo sigue "
                                              "funcionando y envía todo al volver la conexión."),
                               this));
    auto* datos = new QHBoxLayout;
    // Both figures start with an empty value; refrescar fills them from the sync information.
    _pendientes = new Dato(QStringLiteral("Pendientes de enviar"), QString(), false, this);
    _pendientes->setObjectName(QStringLiteral("datoPendientes"));
    _ultimoEnvio = new Dato(QStringLiteral("Último envío"), QString(), false, this);
    _ultimoEnvio->setObjectName(QStringLiteral("datoUltimoEnvio"));
    datos->addWidget(_pendientes);
    datos->addWidget(_ultimoEnvio);
    datos->addStretch(1);
    col->addLayout(datos);

    // Connected view.
    _conectada = new QWidget(this);
    _conectada->setObjectName(QStringLiteral("vistaConectada"));
    auto* cc = new QVBoxLayout(_conectada);
    cc->setContentsMargins(0, 0, 0, 0);
    // An empty slot above the buttons. Its notices are created and destroyed by refrescar, so
    // nothing else should be put in this layout.
    _avisosConectada = new QVBoxLayout;
    _avisosConectada->setContentsMargins(0, 0, 0, 0);
    cc->addLayout(_avisosConectada);
    auto* botones = new QHBoxLayout;
    _sincronizarBoton = new BotonPrincipal(QStringLiteral("Sincronizar ahora"),
                                           [this] { errores::lanzar(_sincronizar()); }, _conectada);
    _sincronizarBoton->setObjectName(QStringLiteral("botonSincronizarAhora"));
    _sincronizarBoton->ponerIcono(iconoSincronizar);
    _desconectarBoton = new QPushButton(QStringLiteral("Desconectar"), _conectada);
    _desconectarBoton->setObjectName(QStringLiteral("botonDesconectar"));
    _desconectarBoton->setProperty("tipo", "contorno");
    _desconectarBoton->setFocusPolicy(Qt::TabFocus);
    // The handler returns as soon as the coroutine first waits, so the window keeps responding
    // while the question or the request is open.
    connect(_desconectarBoton, &QPushButton::clicked, this, [this] { errores::lanzar(_desconectar()); });
    botones->addWidget(_sincronizarBoton);
    botones->addWidget(_desconectarBoton);
    botones->addStretch(1);
    cc->addLayout(botones);
    col->addWidget(_conectada);

    // The form.
    _formulario = new QWidget(this);
    _formulario->setObjectName(QStringLiteral("formularioConexion"));
    auto* fc = new QVBoxLayout(_formulario);
    fc->setContentsMargins(0, 0, 0, 0);
    DestinoSupabase& destino = _estado.destino();
    // The stored values are read once, here. Later refreshes leave the fields alone, so text being
    // typed is not overwritten; a value that was never stored gives an empty field.
    _url = new QLineEdit(destino.url().value_or(QString()), _formulario);
    _url->setObjectName(QStringLiteral("campoUrl"));
    _url->setPlaceholderText(QStringLiteral("https://<referencia-del-proyecto>.supabase.co"));
    _url->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    fc->addWidget(campoCon(QStringLiteral("URL del proyecto"), _url, QString(), _formulario));
    _clave = new QLineEdit(destino.claveAnon().value_or(QString()), _formulario);
    _clave->setObjectName(QStringLiteral("campoClave"));
    _clave->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    fc->addWidget(campoCon(QStringLiteral("Clave pública (anon o publishable)"), _clave,
                           QStringLiteral("Nunca pegues aquí la clave service_role ni una clave secret."), _formulario));
    auto* cuenta = new QHBoxLayout;
    _correo = new QLineEdit(ajustes::supabaseCorreo.leer(_estado.pos().base()).value_or(QString()),
                            _formulario);
    _correo->setObjectName(QStringLiteral("campoCorreo"));
    _correo->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    cuenta->addWidget(campoCon(QStringLiteral("Correo de la cuenta de la tarvo"), _correo, QString(), _formulario), 1,
                      Qt::AlignTop);
    _contrasena = new QLineEdit(_formulario);
    _contrasena->setObjectName(QStringLiteral("campoContrasena"));
    // Hidden from the start and never prefilled, unlike the other three fields: the password is
    // not kept, only the session it opens.
    _contrasena->setEchoMode(QLineEdit::Password);
    _contrasena->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // Created with an empty icon because refrescar sets icon, text and tooltip together according
    // to whether the password is shown.
    _ojo = _contrasena->addAction(QIcon(), QLineEdit::TrailingPosition);
    _ojo->setObjectName(QStringLiteral("ojoContrasena"));
    errores::conectar(_ojo, &QAction::triggered, this, [this] {
        // The handler only flips the flag; refrescar then derives echo mode, icon and tooltip from
        // it, so the three cannot disagree.
        _mostrarContrasena = !_mostrarContrasena;
        refrescar();
    });
    cuenta->addWidget(campoCon(QStringLiteral("Contraseña"), _contrasena, QStringLiteral("No se guarda; solo la sesión."),
                               _formulario),
                      1, Qt::AlignTop);
    fc->addLayout(cuenta);
    // The slot for the connection error, between the fields and the button; it takes up no notice
    // while _error is empty.
    _avisoErrorCaja = new QVBoxLayout;
    _avisoErrorCaja->setContentsMargins(0, 0, 0, 0);
    fc->addLayout(_avisoErrorCaja);
    _conectarBoton = new BotonPrincipal(QStringLiteral("Conectar"), [this] { errores::lanzar(_conectar()); }, _formulario);
    _conectarBoton->setObjectName(QStringLiteral("botonConectar"));
    _conectarBoton->ponerIcono(iconoNube);
    fc->addWidget(_conectarBoton, 0, Qt::AlignLeft);
    // Enter in the password field takes the same path as the button. A second Enter during a
    // connection does nothing, because _conectar returns at once while _ocupado is set.
    connect(_contrasena, &QLineEdit::returnPressed, this, [this] { errores::lanzar(_conectar()); });
    col->addWidget(_formulario);

    // The spacings go through px, so they are set in this callback and not as fixed numbers. It
    // captures the layouts by pointer, which is valid because they belong to this widget's tree.
    alAjustar(this, [col, datos, cc, fc, cuenta, botones] {
        col->setSpacing(px(14));
        datos->setSpacing(px(40));
        cc->setSpacing(px(12));
        fc->setSpacing(px(12));
        cuenta->setSpacing(px(12));
        botones->setSpacing(px(12));
    });
    refrescar();
}

// Searches the whole subtree, then drops notices inside the view that is hidden. isVisibleTo asks
// about visibility relative to this panel, so the result is also right while the window itself is
// not on screen.
QStringList SeccionSincronizacion::avisos() const {
    QStringList r;
    for (Aviso* a : findChildren<Aviso*>())
        if (a->isVisibleTo(this))
            r << a->texto();
    return r;
}

// The one place that changes _ocupado after construction. The repaint is part of the contract: the
// coroutines store _error and rely on this call to show it.
void SeccionSincronizacion::ponerOcupado(bool o) {
    _ocupado = o;
    refrescar();
}

// Can run at any moment, also in the middle of a connection, so it derives everything from current
// state and leaves the text of the input fields untouched. Notices are destroyed and built again
// on each call, so no pointer to one may be kept across it.
void SeccionSincronizacion::refrescar() {
    const InfoSync& info = _estado.infoSync();
    _pendientes->ponerValor(QString::number(info.pendientes));
    // The time is optional: without a previous sending the panel says "nunca" instead of
    // formatting an empty value.
    _ultimoEnvio->ponerValor(info.ultimoEnvioMs ? HoraChile::fechaHora(*info.ultimoEnvioMs) : QStringLiteral("nunca"));
    DestinoSupabase& destino = _estado.destino();
    // One flag drives both calls below, so exactly one of the two views is shown.
    const bool conectado = destino.configurado();
    _conectada->setVisible(conectado);
    _formulario->setVisible(!conectado);

    // takeAt hands over the layout item but not its widget, which stays a child of the view. Both
    // are deleted, the widget first because it is reached through the item; otherwise old notices
    // would pile up on screen.
    auto vaciar = [](QVBoxLayout* l) {
        while (QLayoutItem* item = l->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    };
    vaciar(_avisosConectada);
    if (conectado) {
        // A child added to a parent that is already visible stays hidden until shown, hence the
        // explicit show.
        auto poner = [this](Aviso* a) {
            _avisosConectada->addWidget(a);
            a->show();
        };
        // The role may be absent: the text then shows a dash, and the comparison with "cajero" is
        // false, so the cashier warning does not appear.
        const std::optional<QString> rol = destino.rolRemoto();
        poner(new Aviso(QStringLiteral("Conectado como ") +
                                                  destino.correoSesion().value_or(QStringLiteral("—")) +
                                                  QStringLiteral(" (rol ") + rol.value_or(QStringLiteral("—")) +
                                                  QStringLiteral(")."),
                                              TipoAviso::ok, nullptr, _conectada));
        if (rol == QStringLiteral("cajero"))
            poner(new Aviso(QStringLiteral("Con rol cajero el servidor acepta ventas y turnos, pero rechaza cambios de "
                                         "productos y clientes. Si hay uno de esos cambios en la cola, el envío se "
                                         "detiene ahí (nada se pierde) hasta conectar una cuenta con rol admin."),
                          TipoAviso::alerta, nullptr, _conectada));
        // An old error is shown only while something is still waiting. With 3 pending and an error
        // the notice appears; with 0 pending the same error is left out.
        if (info.ultimoError && info.pendientes > 0)
            poner(new Aviso(*info.ultimoError, TipoAviso::error, nullptr, _conectada));
    }
    // Either operation blocks all three buttons, since they share the flag and the cloud
    // connection.
    _sincronizarBoton->ponerCargando(_ocupado);
    _desconectarBoton->setEnabled(!_ocupado);
    _conectarBoton->ponerCargando(_ocupado);

    vaciar(_avisoErrorCaja);
    // This notice lives inside the form, so it can be seen only while there is no connection.
    // Messages for a connected panel have to go another way.
    if (_error) {
        auto* a = new Aviso(*_error, TipoAviso::error, nullptr, _formulario);
        a->setObjectName(QStringLiteral("avisoErrorConexion"));
        _avisoErrorCaja->addWidget(a);
        a->show();
    }
    _contrasena->setEchoMode(_mostrarContrasena ? QLineEdit::Normal : QLineEdit::Password);
    const QString consejo = _mostrarContrasena ? QStringLiteral("Ocultar contraseña") : QStringLiteral("Mostrar contraseña");
    _ojo->setToolTip(consejo);
    _ojo->setText(consejo);
    // The icon tells what a click will do, like the tooltip: the crossed-out eye appears while the
    // password is readable.
    _ojo->setIcon(iconos::qicon(_mostrarContrasena ? iconoOjoTachado : iconos::ojo, px(20), colores::secundario));
}

// Reads the fields and stops at the first failed check, so the user sees one problem at a time and
// no request is made with incomplete data. The order follows the form from top to bottom.
QCoro::Task<void> SeccionSincronizacion::_conectar() {
    if (_ocupado)
        co_return;
    const QString url = _url->text().trimmed();
    const QString clave = _clave->text().trimmed();
    const QString correo = _correo->text().trimmed();
    // Not trimmed, unlike the other three: a space at either end may be part of the password.
    const QString contrasena = _contrasena->text();
    std::optional<QString> error;
    if (!url.startsWith(QLatin1String("https://")))
        error = QStringLiteral("La URL debe empezar con https:// (la encuentras en Supabase › Project Settings › API).");
    else if (clave.isEmpty())
        error = QStringLiteral("Pega la clave pública (anon o publishable).");
    else if (configuracion::esClaveDeServidor(clave))
        error = QStringLiteral("Esa es una clave de servidor (service_role o secret). No la uses en la tarvo: salta los "
                               "permisos de la base. Usa la clave pública (anon o publishable).");
    else if (correo.isEmpty() || contrasena.isEmpty())
        error = QStringLiteral("Escribe el correo y la contraseña de la cuenta de la tarvo en Supabase.");
    if (error) {
        _error = error;
        refrescar();
        co_return;
    }
    // Removes the message of an earlier attempt; the busy repaint in conectarCon takes it off the
    // screen.
    _error.reset();
    co_await conectarCon(url, clave, correo, contrasena);
}

// The texts are taken by value because a coroutine outlives the call: references to the locals of
// a caller could dangle after the first wait.
QCoro::Task<void> SeccionSincronizacion::conectarCon(QString url, QString clave, QString correo, QString contrasena) {
    if (_ocupado)
        co_return;
    // A QPointer turns null when its object is destroyed, which is how the code after a wait
    // learns that this panel or the state has gone.
    QPointer<SeccionSincronizacion> yo(this);
    QPointer<EstadoApp> estado(&_estado);
    // Repeated here because this method is public and can be called without passing through
    // _conectar.
    _error.reset();
    try {
        // Asked before the busy flag is raised, so a refusal needs only the error and a repaint,
        // with nothing to undo.
        configuracion::exigirAdmin(_estado);
    } catch (const ErrorPos& e) {
        _error = e.mensaje();
        refrescar();
        co_return;
    }
    ponerOcupado(true);
    try {
        QString rol;
        {
            auto conexion = _estado.destino().conectar(url, clave, correo, contrasena);
            // The request is started first and awaited afterwards, which leaves room to empty this
            // coroutine's copy of the password so it is not held during the network wait.
            contrasena.clear();
            rol = co_await conexion;
        }
        if (!yo || !estado || estado->desechado())
            co_return;
        // Emptied only once the connection succeeded; after a failure the field keeps its text and
        // the user can correct it.
        _contrasena->clear();
        _error.reset();
        std::optional<QString> fallaDescarga;
        // The download is offered only to an admin account and only when this device has no
        // products at all. With one product already stored the question is skipped.
        if (rol == QStringLiteral("admin") && _estado.pos().productos().contar() == 0) {
            // The account is connected by now and the form is hidden: a failed download is told at the bottom
            // of the window, where it is seen.
            try {
                co_await _ofrecerTraer();
            } catch (const ErrorRed& e) {
                fallaDescarga = e.mensaje() + QStringLiteral(". Revisa internet y la URL.");
            } catch (const ErrorServidor& e) {
                fallaDescarga = e.mensaje();
            } catch (const ErrorPos& e) {
                fallaDescarga = e.mensaje();
            }
            if (!yo || !estado || estado->desechado())
                co_return;
        }
        // Reached after a failed download too, because the connection itself has succeeded by
        // then.
        _estado.huboCambios();
        if (fallaDescarga)
            comunes::mostrarMensaje(this, QStringLiteral("Conectado con rol ") + rol +
                                              QStringLiteral(", pero no se pudieron traer los productos: ") +
                                              *fallaDescarga,
                                    true);
        else
            comunes::mostrarMensaje(this, QStringLiteral("Conectado con rol ") + rol +
                                              QStringLiteral(". Enviando datos pendientes…"));
    } catch (const ErrorRed& e) {
        // The handlers for expected failures only store the text. The ponerOcupado(false) at the
        // end repaints and so shows it.
        if (yo)
            _error = e.mensaje() + QStringLiteral(". Revisa internet y la URL.");
    } catch (const ErrorServidor& e) {
        if (yo)
            _error = e.mensaje();
    } catch (...) {
        // An unexpected failure still lowers the flag, or the buttons would stay blocked; then it
        // travels on to whoever launched the coroutine.
        if (yo)
            ponerOcupado(false);
        throw;
    }
    if (yo)
        ponerOcupado(false);
}

QCoro::Task<void> SeccionSincronizacion::_ofrecerTraer() {
    QPointer<SeccionSincronizacion> yo(this);
    QPointer<EstadoApp> estado(&_estado);
    // The engine waits while the downloaded products are written, so no pass reads a half-filled till.
    co_await _estado.motor().detener();
    // Keeps a failure aside so that the engine can be started before the exception continues.
    std::exception_ptr falla;
    try {
        if (!yo || !estado || estado->desechado())
            co_return;
        DestinoSupabase* destino = &_estado.destino();
        auto lectura = comunes::conEspera(this, QStringLiteral("Buscando tus productos en la nube…"),
                                          [destino](Progreso&) { return destino->leerCatalogo(); });
        CatalogoNube nube = co_await lectura;
        const qint64 nProductos = static_cast<qint64>(nube.productos.size());
        const qint64 nClientes = static_cast<qint64>(nube.clientes.size());
        // Without products in the cloud nothing is asked, even if there are customers there. The
        // pointers are tested again because the download was a wait.
        if (nProductos > 0 && yo && estado && !estado->desechado()) {
            // Customers are named only when there are some: 12 of them give "¿Traes los productos
            // y 12 clientes que tenías…", and 0 leaves that part out.
            QString texto = QStringLiteral("Esta tarvo está vacía. ¿Traes los productos");
            if (nClientes > 0)
                texto += QStringLiteral(" y ") + QString::number(nClientes) + QStringLiteral(" clientes");
            texto += QStringLiteral(" que tenías en la otra tarvo?\n\nLlegan con su precio y su última cantidad. Las "
                                    "ventas antiguas se siguen viendo en la app del dueño.");
            auto pregunta = comunes::confirmar(
                this, QStringLiteral("Traer mis productos"), texto,
                QStringLiteral("En la nube hay ") + QString::number(nProductos) + QStringLiteral(" ") +
                    palabra(nProductos, QStringLiteral("producto"), QStringLiteral("productos")),
                QStringLiteral("No, partir de cero"));
            // Answering no writes nothing. The product table stays empty, so the next connection
            // with an admin account asks again.
            const bool si = co_await pregunta;
            if (si && yo && estado && !estado->desechado()) {
                const QList<Json> clientes(nube.clientes.begin(), nube.clientes.end());
                const QList<Json> productos(nube.productos.begin(), nube.productos.end());
                // Rights are asked once more because the user may have changed during the waits. A
                // refusal throws, and conectarCon reports it as products that could not be
                // brought, with the connection kept.
                const int traidos = _estado.pos().cargarDesdeNube(clientes, productos, nube.ultimoFolio,
                                                                  configuracion::exigirAdmin(_estado));
                auto listo = comunes::confirmar(
                    this, QStringLiteral("Entendido"),
                    QStringLiteral("Se trajeron ") + QString::number(traidos) + QStringLiteral(" ") +
                        palabra(traidos, QStringLiteral("producto"), QStringLiteral("productos")) +
                        QStringLiteral(". Revisa las cantidades antes de vender."),
                    QStringLiteral("Listo"), std::nullopt);
                // The answer is ignored; the wait matters, since the engine stays stopped until
                // the user closes this notice.
                co_await listo;
            }
        }
    } catch (...) {
        falla = std::current_exception();
    }
    // Always started again, also after a failure, which then goes to the connecting operation.
    if (estado && !estado->desechado())
        estado->motor().iniciar();
    if (falla)
        std::rethrow_exception(falla);
}

// Runs one pass of the engine on request. Only a refusal of rights is reported here; a failure of
// the pass itself is thrown on to the launcher after the buttons are released.
QCoro::Task<void> SeccionSincronizacion::_sincronizar() {
    if (_ocupado)
        co_return;
    QPointer<SeccionSincronizacion> yo(this);
    QPointer<EstadoApp> estado(&_estado);
    try {
        configuracion::exigirAdmin(_estado);
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    ponerOcupado(true);
    try {
        auto pasada = _estado.motor().sincronizar(true);
        const int enviados = co_await pasada;
        if (!yo || !estado || estado->desechado())
            co_return;
        // Read after the pass, because what is left decides the message. Pending changes win over
        // sent ones: with 5 sent and 2 left the text says "Quedan 2 pendientes", not that 5 went
        // out.
        const InfoSync info = _estado.motor().info();
        if (info.pendientes > 0)
            comunes::mostrarMensaje(this,
                                    QStringLiteral("Quedan ") + QString::number(info.pendientes) +
                                        QStringLiteral(" pendientes. ") +
                                        info.ultimoError.value_or(QStringLiteral("Se reintentará automáticamente.")),
                                    true);
        else if (enviados > 0)
            comunes::mostrarMensaje(this, QStringLiteral("Listo: se enviaron ") + QString::number(enviados) +
                                              QStringLiteral(" cambios."));
        else
            comunes::mostrarMensaje(this, QStringLiteral("Todo estaba sincronizado."));
    } catch (...) {
        if (yo)
            ponerOcupado(false);
        throw;
    }
    if (yo)
        ponerOcupado(false);
}

QCoro::Task<void> SeccionSincronizacion::_desconectar() {
    if (_ocupado)
        co_return;
    QPointer<SeccionSincronizacion> yo(this);
    QPointer<EstadoApp> estado(&_estado);
    auto pregunta = comunes::confirmar(this, QStringLiteral("Desconectar"),
                                       QStringLiteral("La tarvo seguirá vendiendo y guardando todo en este equipo. Los "
                                                      "cambios quedarán pendientes hasta que vuelvas a conectar."),
                                       QStringLiteral("Desconectar sincronización"), QStringLiteral("Cancelar"), true);
    // The busy flag is not yet raised while the question is open, so another operation may have
    // begun meanwhile. That is why _ocupado is tested both before and after it.
    const bool si = co_await pregunta;
    if (!si || !yo || !estado || estado->desechado() || _ocupado)
        co_return;
    try {
        // Checked after the answer, so the rights are those of whoever is in charge when the
        // change is made.
        configuracion::exigirAdmin(_estado);
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    ponerOcupado(true);
    try {
        auto salida = _estado.destino().desconectar();
        co_await salida;
    } catch (...) {
        if (yo)
            ponerOcupado(false);
        throw;
    }
    // The state is told even if this panel was closed during the wait, since it does not depend on
    // the panel.
    if (estado && !estado->desechado())
        estado->huboCambios();
    // The repaint asks configurado() again and so chooses which view to show.
    if (yo)
        ponerOcupado(false);
}
