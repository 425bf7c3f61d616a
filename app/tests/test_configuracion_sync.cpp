// The sync connection panel: server keys refused before anything is sent, the form's checks, connecting to the
// stand-in of the shop's project as a cashier and as an administrator (with the download offer), forcing a pass
// and disconnecting.
#include "apoyo_nube.h"
#include "apoyo_pantallas.h"
#include "carrito.h"
#include "esperar.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pantallas/configuracion/seccion_sincronizacion.h"

#include <QAction>
#include <QLineEdit>

namespace test_configuracion_sync {

using namespace prueba_pantallas;
using prueba_widgets::esperarQue;

namespace {
// Both accounts use kClave, so the address passed to conectar is what decides the role a test
// connects with.
const QString kAdmin = QStringLiteral("admin@tienda.cl");
const QString kCajero = QStringLiteral("cajero@tienda.cl");
const QString kClave = QStringLiteral("clave-de-la-cuenta");

// Builds a token of three parts joined by dots: a fixed header, the given body and the plain word
// "firma". The last part is no real signature, so the cases that expect true also show that the
// key is judged by its body alone.
QString jwt(const QByteArray& cuerpo) {
    // Tokens use the URL alphabet without padding. A body of 40 bytes, such as the first
    // service_role case, loses two "=" here and one of 29 bytes loses one, so the reader must cope
    // with text whose length is no multiple of four.
    auto b64 = [](const QByteArray& b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return b64(R"({"alg":"HS256","typ":"JWT"})") + "." + b64(cuerpo) + ".firma";
}

// Shared by the tests of ConNube: filled in SetUpTestSuite and released in TearDownTestSuite. When
// it is null the server could not start, and gPorque holds the reason that SetUp prints with the
// skip.
std::unique_ptr<NubePrueba> gNube;
QString gPorque;
}  // namespace

// A key counts as a server key in two ways: by the prefix sb_secret_, even after leading spaces,
// or as a three-part token whose body is an object with the text service_role as its role. A role
// inside a list, a body that is a list, text that is not Base64 and a wrong number of parts all
// give false.
TEST(ConfiguracionSync, ClavesDeServidor) {
    const struct {
        QString clave;
        bool servidor;
    } casos[] = {
        {"sb_secret_abc123", true},
        {"  sb_secret_", true},
        {"sb_publishable_abc123", false},
        {jwt(R"({"iss":"supabase","role":"service_role"})"), true},
        // Bodies of other lengths: their Base64 arrives without its padding.
        {jwt(R"({"role":"service_role","a":1})"), true},
        {jwt(R"({"role":"anon"})"), false},
        {jwt(R"(["service_role"])"), false},
        {jwt(R"({"role":["service_role"]})"), false},
        {"aaa.%%%.ccc", false},
        {"aaa.bbb", false},
        {"a.b.c.d", false},
        {"", false},
    };
    // The key is printed on failure, since the rows share one expectation and the line number
    // would not tell them apart.
    for (const auto& c : casos)
        EXPECT_EQ(configuracion::esClaveDeServidor(c.clave), c.servidor) << c.clave.toStdString();
}

// One section goes through all the cases without being rebuilt, so each refusal also has to
// replace the one before it. The last part makes a real attempt that fails, to compare what a
// refusal and a lost connection leave behind.
TEST(ConfiguracionSync, ElFormularioRevisaAntesDeConectar) {
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionSincronizacion(t.e()));
    ASSERT_TRUE(s->formulario()->isVisible());
    EXPECT_FALSE(s->vistaConectada()->isVisible());
    EXPECT_EQ(s->pendientes()->valor()->texto(), "0");
    EXPECT_EQ(s->ultimoEnvio()->valor()->texto(), "nunca");
    // The rows follow the order of the checks: URL, then key, then account. The first has every
    // field wrong or empty and must report only the URL; the second has a valid URL with spaces
    // around it and a key of nothing but spaces. A new check needs a row whose earlier fields
    // pass.
    const struct {
        QString url, clave, correo, contrasena, error;
    } casos[] = {
        {"http://abc.supabase.co", "", "", "", "La URL debe empezar con https:// (la encuentras en Supabase › Project "
                                              "Settings › API)."},
        {"  https://abc.supabase.co ", "  ", "a@b.cl", "x", "Pega la clave pública (anon o publishable)."},
        {"https://abc.supabase.co", "sb_secret_zzz", "a@b.cl", "x",
         "Esa es una clave de servidor (service_role o secret). No la uses en la tarvo: salta los permisos de la base. "
         "Usa la clave pública (anon o publishable)."},
        {"https://abc.supabase.co", jwt(R"({"role":"service_role"})"), "a@b.cl", "x",
         "Esa es una clave de servidor (service_role o secret). No la uses en la tarvo: salta los permisos de la base. "
         "Usa la clave pública (anon o publishable)."},
        {"https://abc.supabase.co", "anon", "   ", "x",
         "Escribe el correo y la contraseña de la cuenta de la tarvo en Supabase."},
        {"https://abc.supabase.co", "anon", "a@b.cl", "",
         "Escribe el correo y la contraseña de la cuenta de la tarvo en Supabase."},
    };
    for (const auto& c : casos) {
        s->campoUrl()->setText(c.url);
        s->campoClave()->setText(c.clave);
        s->campoCorreo()->setText(c.correo);
        s->campoContrasena()->setText(c.contrasena);
        s->botonConectar()->click();
        // Read straight after the click, with no waiting: a refusal by the checks has to be there
        // when the click returns.
        EXPECT_EQ(s->error(), c.error) << c.url.toStdString() << " " << c.clave.toStdString();
        // The list holds exactly one entry, so the notice of the previous row is gone and not
        // merely followed by the new one.
        EXPECT_EQ(s->avisos(), QStringList{c.error});
        EXPECT_FALSE(s->ocupado());
    }
    // The rows with a valid URL were refused for another field, and even then the URL must not
    // reach the settings.
    EXPECT_FALSE(t.pos().base().leerConfig("supabase_url").has_value());

    // Nothing listens there: the failure is the form's notice, the password stays typed and is stored nowhere.
    s->campoUrl()->setText("https://127.0.0.1:1");
    s->campoClave()->setText("anon");
    s->campoCorreo()->setText("a@b.cl");
    // Return is sent to this field below, so the test also covers submitting the form from the
    // keyboard and not only with the button.
    s->campoContrasena()->setFocus();
    s->campoContrasena()->setText("secreta-123");
    QTest::keyClick(s->campoContrasena(), Qt::Key_Return);
    // Both conditions are needed: an idle section says nothing about the outcome, and an error
    // alone could be seen while the attempt is still being wound up.
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado() && s->error().has_value(); }));
    EXPECT_EQ(s->error(), "No hay conexión con el servidor. Revisa internet y la URL.");
    EXPECT_EQ(s->campoContrasena()->text(), "secreta-123");
    EXPECT_TRUE(s->formulario()->isVisible());
    // A failed attempt must leave none of the connection settings, or a later start could find
    // half a configuration. The key is printed to tell which one was left.
    for (const char* clave : {"supabase_url", "supabase_anon_key", "supabase_correo", "supabase_rol", "supabase_sesion"})
        EXPECT_FALSE(t.pos().base().leerConfig(clave).has_value()) << clave;
    EXPECT_TRUE(t.secretos->datos.isEmpty());

    // The eye shows and hides the password.
    EXPECT_EQ(s->campoContrasena()->echoMode(), QLineEdit::Password);
    // The tooltip names what the next press will do, not the present state, so it changes together
    // with the echo mode.
    EXPECT_EQ(s->ojo()->toolTip(), "Mostrar contraseña");
    s->ojo()->trigger();
    EXPECT_EQ(s->campoContrasena()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(s->ojo()->toolTip(), "Ocultar contraseña");
}

class ConNube : public ::testing::Test {
protected:
    // A failed start only returns here. The null gNube is what SetUp checks, which turns each test
    // into a skip with its reason instead of a crash.
    static void SetUpTestSuite() {
        gNube = NubePrueba::iniciar(&gPorque);
        if (!gNube)
            return;
        // The accounts are created once and last for the whole suite: the truncate in SetUp names
        // only shop tables.
        gNube->crearUsuario(kAdmin, kClave, QStringLiteral("admin"));
        gNube->crearUsuario(kCajero, kClave, QStringLiteral("cajero"));
    }
    // Releases the server when the last test of the suite ends instead of leaving it to the
    // destruction of globals at exit.
    static void TearDownTestSuite() { gNube.reset(); }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so everything after
        // this line may use gNube without checking it.
        if (!gNube)
            GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << gPorque.toStdString();
        // Started for each test without failure options, because one test below starts it with
        // them and the others need normal answers.
        gNube->iniciarHttp();
        // The tables go in one statement because PostgreSQL refuses to truncate a table that a
        // foreign key points to unless the referring table is named as well. A new table that
        // refers to one of these has to join the list.
        gNube->sql(QStringLiteral("truncate productos, productos_costos, clientes, turnos, ventas, venta_items, pagos, "
                                  "movimientos_stock, operaciones"));
    }
    // Fills the form and then starts the connection directly with the same values. The fields are
    // filled because tests look at them later: the password must be emptied by a successful
    // connection, while the URL and the key must still be there after disconnecting.
    void conectar(Tarvo& t, SeccionSincronizacion* s, const QString& correo) {
        s->campoUrl()->setText(gNube->url());
        s->campoClave()->setText(NubePrueba::kClaveAnon);
        s->campoCorreo()->setText(correo);
        s->campoContrasena()->setText(kClave);
        // The stand-in speaks plain HTTP on this computer, which the form refuses: the connection step runs
        // with the values the checks would pass.
        sinApuro(t.e().destino());
        // This only starts the work. The caller has to wait for the section to be idle, for a
        // message or for a dialog; with the download offer the work stays open until the test
        // answers it.
        errores::lanzar(s->conectarCon(gNube->url(), NubePrueba::kClaveAnon, correo, kClave));
    }
    // Writes the row by SQL, without going through the HTTP side. Quantities are in thousandths,
    // so 5000 is a stock of 5. The sku is fixed and the id comes from the caller.
    void productoEnLaNube(const QString& id) {
        gNube->sql(QStringLiteral("insert into productos (id, sku, nombre, categoria, unidad, precio, stock_milesimas) "
                                  "values ('%1', 'N1', 'Pan amasado', 'General', 'unidad', 1990, 5000)")
                       .arg(id));
    }
};

TEST_F(ConNube, CajeroSinOfertaSincronizarYDesconectar) {
    // There must be something to download, or the missing offer for the cashier would prove
    // nothing.
    productoEnLaNube("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionSincronizacion(t.e()));
    conectar(t, s, kCajero);
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado(); }));
    ASSERT_TRUE(t.esperarMensaje("Conectado con rol cajero. Enviando datos pendientes…"));
    t.girar();
    // The cloud holds one product and this tarvo none, the same state in which an administrator
    // gets the offer; a cashier's connection brings nothing down.
    EXPECT_EQ(t.pos().productos().contar(), 0);
    EXPECT_TRUE(s->vistaConectada()->isVisible());
    EXPECT_FALSE(s->formulario()->isVisible());
    // Unlike the failed attempt, which keeps the password for another try, a successful one
    // empties the field.
    EXPECT_TRUE(s->campoContrasena()->text().isEmpty());
    const QStringList avisos = s->avisos();
    // Must stop the test when it fails, because the next lines read entries 0 and 1.
    ASSERT_GE(avisos.size(), 2);
    EXPECT_EQ(avisos[0], "Conectado como " + kCajero + " (rol cajero).");
    EXPECT_TRUE(avisos[1].startsWith("Con rol cajero el servidor acepta ventas y turnos"));
    // The session is in the credential store; the database holds no secret.
    EXPECT_FALSE(t.pos().base().leerConfig("supabase_sesion").has_value());
    // One entry is the session. The loop below makes sure that the password typed in the form was
    // not stored along with it.
    EXPECT_EQ(t.secretos->datos.size(), 1);
    for (const QString& valor : t.secretos->datos)
        EXPECT_FALSE(valor.contains(kClave));

    // Connecting starts a pass of its own. It has to end first, so that the forced pass finds
    // nothing left to send and answers that everything was in sync.
    ASSERT_TRUE(esperarQue([&] { return !t.e().motor().ocupado(); }));
    s->botonSincronizar()->click();
    ASSERT_TRUE(t.esperarMensaje("Todo estaba sincronizado."));
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado(); }));

    s->botonDesconectar()->click();
    ASSERT_TRUE(t.esperarDialogo());
    EXPECT_EQ(t.dialogo()->titulo(), "Desconectar sincronización");
    ASSERT_TRUE(t.responder("botonAccion"));
    // The form coming back is the sign that the disconnection has run to its end; the checks below
    // would be too early right after the answer.
    ASSERT_TRUE(esperarQue([&] { return s->formulario()->isVisible(); }));
    // The URL and the public key stay in the form for a new connection, while the destination is
    // no longer configured and the credential store is empty.
    EXPECT_EQ(s->campoUrl()->text(), gNube->url());
    EXPECT_EQ(s->campoClave()->text(), NubePrueba::kClaveAnon);
    EXPECT_FALSE(t.e().destino().configurado());
    EXPECT_TRUE(t.secretos->datos.isEmpty());
}

// The offer appears for an administrator when the local catalogue is empty and the cloud has
// products. The test follows it through two dialogs, the offer and its result, and checks that the
// engine's pause ends with them.
TEST_F(ConNube, AdministradorEnTarvoVaciaTraeLosProductos) {
    productoEnLaNube("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    // One client makes the offer's text count clients as well as products.
    gNube->sql(QStringLiteral("insert into clientes (id, nombre, rut) values "
                              "('2b4e28ba-2fa1-41d2-883f-0016d3cca427', 'Ana', '15.432.109-8')"));
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionSincronizacion(t.e()));
    conectar(t, s, kAdmin);
    // Waits for the start of the title only and compares the full title afterwards, so a wrong
    // count shows both texts instead of running into the time limit.
    ASSERT_TRUE(esperarQue([&] {
        Dialogo* d = t.dialogo();
        return d && d->titulo().startsWith("En la nube");
    }));
    EXPECT_EQ(t.dialogo()->titulo(), "En la nube hay 1 producto");
    EXPECT_EQ(t.textoDialogo(), "Esta tarvo está vacía. ¿Traes los productos y 1 clientes que tenías en la otra tarvo?"
                                "\n\nLlegan con su precio y su última cantidad. Las ventas antiguas se siguen viendo en "
                                "la app del dueño.");
    // The engine waits while the offer is open.
    EXPECT_TRUE(t.e().motor().enPausa());
    ASSERT_TRUE(t.responder("botonAccion"));
    // The offer may still be closing, so a dialog being open is not enough: the title tells the
    // result from the offer.
    ASSERT_TRUE(esperarQue([&] {
        Dialogo* d = t.dialogo();
        return d && d->titulo() == "Listo";
    }));
    EXPECT_EQ(t.textoDialogo(), "Se trajeron 1 producto. Revisa las cantidades antes de vender.");
    ASSERT_TRUE(t.responder("botonAccion"));
    ASSERT_TRUE(t.esperarMensaje("Conectado con rol admin. Enviando datos pendientes…"));
    EXPECT_EQ(t.pos().productos().contar(), 1);
    // The pause taken for the offer has to be lifted afterwards, or nothing would be sent from
    // then on.
    EXPECT_FALSE(t.e().motor().enPausa());
    EXPECT_FALSE(s->ocupado());
}

// Whether the tarvo is empty depends on stored products, active or not. One inactive product is
// enough to hold back the offer, since a download would mix two catalogues.
TEST_F(ConNube, AdministradorConUnProductoInactivoNoRecibeOferta) {
    productoEnLaNube("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    Tarvo t;
    t.entrar(true);
    Producto p;
    p.id = carrito::nuevoId();
    p.sku = "L1";
    p.nombre = "Guardado";
    p.precio = 100;
    p.activo = false;
    t.pos().productos().guardar(p, t.usuario(true));
    // Guards the premise: contar includes the inactive product. If it did not, the test would be
    // about an empty tarvo.
    ASSERT_EQ(t.pos().productos().contar(), 1);
    auto* s = t.poner(new SeccionSincronizacion(t.e()));
    conectar(t, s, kAdmin);
    ASSERT_TRUE(t.esperarMensaje("Conectado con rol admin. Enviando datos pendientes…"));
    // The message marks the end of the connection, so an offer would have shown by now. The count
    // below would be 2 if the cloud's product had been brought in without asking.
    EXPECT_EQ(t.dialogo(), nullptr);
    EXPECT_EQ(t.pos().productos().contar(), 1);
}

TEST_F(ConNube, UnaDescargaFallidaTrasConectarSeVeAbajoDeLaVentana) {
    // The row is in place before the server is restarted with failing reads, so the failure is the
    // only reason for nothing arriving.
    productoEnLaNube("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    // The first read of the catalogue meets a failing server.
    gNube->iniciarHttp(gNube->puerto(), {QStringLiteral("--fallas-en"), QStringLiteral("lecturas"),
                                         QStringLiteral("--fallas"), QStringLiteral("500_html")});
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionSincronizacion(t.e()));
    conectar(t, s, kAdmin);
    // The account is connected (the form, where connection errors go, is hidden), so the failure is told at the
    // bottom of the window, as an error.
    ASSERT_TRUE(t.esperarMensaje("Conectado con rol admin, pero no se pudieron traer los productos: El servidor de la "
                                 "nube tuvo una falla (HTTP 500)."));
    EXPECT_TRUE(t.mensajeEsError());
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado(); }));
    // A failed download does not undo the connection: the destination stays configured and the
    // connected view stays up.
    EXPECT_TRUE(t.e().destino().configurado());
    EXPECT_TRUE(s->vistaConectada()->isVisible());
    EXPECT_EQ(t.pos().productos().contar(), 0);
    // The failing path must lift the engine's pause too, just as the accepted offer does.
    EXPECT_FALSE(t.e().motor().enPausa());
}

}  // namespace test_configuracion_sync
