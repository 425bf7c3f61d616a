/*
 * Checks customers from the typed text to the stored row. The RUT functions are tested alone
 * first: check digit, accepted spellings and refusals. RepoClientes is then tested on a Tienda,
 * which supplies the database, the admin and cajero users and a fixed clock. Saving normalises the
 * fields, builds a search text and queues the stored row for synchronisation, while rows inserted
 * from the cloud take the same shape but are not queued.
 */
#include "apoyo_tienda.h"
#include "db/clientes.h"
#include "error_pos.h"

#include <gtest/gtest.h>

namespace test_clientes {

using tienda::Tienda;

namespace {
// The two messages separate a RUT with the wrong shape from one with the right shape and the wrong
// check digit. The tests compare the full text to see which check refused it.
const QString kMalFormado =
    QStringLiteral("El RUT no es válido. Escríbelo con su dígito verificador, por ejemplo 12.345.678-5.");
const QString kMalDigito = QStringLiteral("El RUT no es válido: el dígito verificador no corresponde. Revísalo.");

// Gives the refusal message, or a marker when the RUT is accepted, so a wrong acceptance shows up
// as a readable difference. Exceptions other than ErrorPos are not caught and fail the test.
QString mensajeDe(const QString& rut) {
    try {
        clientes::formatearRut(rut);
    } catch (const ErrorPos& e) {
        return e.mensaje();
    }
    return QStringLiteral("(aceptado)");
}

QString mensajeDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorPos& e) {
        return e.mensaje();
    }
    return QStringLiteral("(sin error)");
}

// Starts from RepoClientes::nuevo(), which supplies the id and the active flag, so a test states
// only the fields it cares about.
Cliente cliente(const QString& nombre, std::optional<QString> rut = std::nullopt,
                std::optional<QString> telefono = std::nullopt) {
    Cliente c = RepoClientes::nuevo();
    c.nombre = nombre;
    c.rut = std::move(rut);
    c.telefono = std::move(telefono);
    return c;
}

QStringList nombres(const QList<Cliente>& l) {
    QStringList r;
    for (const Cliente& c : l)
        r << c.nombre;
    return r;
}
}  // namespace

TEST(Rut, DigitoVerificador) {
    // The digit is 11 minus the sum modulo 11, with weights 2 to 7 repeating from the right. For
    // 12345678 the sum is 138, the remainder 6 and the digit 5. A result of 11 is written 0
    // (16023757, sum 99) and a result of 10 is written K (20987654, sum 199).
    const std::pair<const char*, const char*> casos[] = {
        {"15432109", "8"}, {"7654321", "6"}, {"16023757", "0"}, {"20987654", "K"}, {"12345678", "5"},
    };
    for (auto [cuerpo, dv] : casos)
        EXPECT_EQ(clientes::digitoVerificadorRut(QString::fromLatin1(cuerpo)), QString::fromLatin1(dv)) << cuerpo;
}

TEST(Rut, FormasAceptadasQuedanEnLaFormaGuardada) {
    // Points, hyphen and white space are optional on input, and the last character is taken as the
    // check digit. The stored form always has points, a hyphen and a capital K.
    const std::pair<const char*, const char*> casos[] = {
        {"15432109-8", "15.432.109-8"},    {"15.432.109-8", "15.432.109-8"}, {"  15 432 109 8 ", "15.432.109-8"},
        {"15.432.1098", "15.432.109-8"},   {"20987654-k", "20.987.654-K"},   {"7654321-6", "7.654.321-6"},
        {"16.023.757-0", "16.023.757-0"},  {"\t1234567 8-5", "12.345.678-5"},
    };
    for (auto [entrada, guardado] : casos)
        EXPECT_EQ(clientes::formatearRut(QString::fromUtf8(entrada)), QString::fromLatin1(guardado)) << entrada;
}

TEST(Rut, Rechazos) {
    // K is a possible check digit, so a wrong K is a digit error, while X never is one and counts
    // as malformed. The body must have seven or eight digits, and commas are not accepted as
    // separators.
    const std::pair<const char*, QString> casos[] = {
        {"15.432.109-K", kMalDigito},
        {"15432109-9", kMalDigito},
        {"123456-7", kMalFormado},       // six body digits
        {"123456789-0", kMalFormado},    // nine body digits
        {"1234A678-5", kMalFormado},     // a letter in the body
        {"12345678-X", kMalFormado},
        {"", kMalFormado},
        {"12,345,678-5", kMalFormado},
    };
    for (const auto& [entrada, mensaje] : casos)
        EXPECT_EQ(mensajeDe(QString::fromUtf8(entrada)), mensaje) << entrada;
}

TEST(Clientes, GuardarNormalizaYEncola) {
    Tienda t;
    RepoClientes repo(*t.base);
    const Cliente nuevo = cliente(QStringLiteral("  José   Núñez "), QStringLiteral(" 15 432 109 8 "),
                                  QStringLiteral(" +56 9  1234 5678 "));
    EXPECT_TRUE(nuevo.activo);
    // The length of a UUID written with its hyphens.
    EXPECT_EQ(nuevo.id.size(), 36);
    const Cliente g = repo.guardar(nuevo, t.admin);
    // The name and telephone are trimmed and their inner runs of spaces reduced to one. The
    // telephone otherwise stays as typed, while the RUT is rewritten.
    EXPECT_EQ(g, (Cliente{nuevo.id, QStringLiteral("José Núñez"), QStringLiteral("15.432.109-8"),
                          QStringLiteral("+56 9 1234 5678"), true}));
    Sentencia fila(t.base->db(), "SELECT busqueda, creado_ms FROM clientes");
    ASSERT_TRUE(fila.paso());
    // The search text holds the name without accents or capitals, the RUT in three spellings (with
    // points, with only the hyphen, bare) and the digits of the telephone. A search can then find
    // whichever form a person types.
    EXPECT_EQ(fila.texto(0), "jose nunez 15.432.109-8 15432109-8 154321098 56912345678");
    EXPECT_EQ(fila.entero(1), tienda::kAhora);

    const auto datos = t.datos(QStringLiteral("cliente"));
    ASSERT_EQ(datos.size(), 1);
    // Compared as text, so the order of the keys is checked too.
    EXPECT_EQ(datos[0].dump(), "{\"cliente\":{\"id\":\"" + nuevo.id.toStdString() +
                                   "\",\"nombre\":\"José Núñez\",\"rut\":\"15.432.109-8\","
                                   "\"telefono\":\"+56 9 1234 5678\",\"activo\":true}}");

    // A change keeps the creation time, may drop RUT and telephone, and queues the row as stored.
    RelojFijo::poner(tienda::kAhora + 1000);
    Cliente cambio = g;
    // A blank RUT is stored as NULL and not as empty text. SQLite lets a unique index hold many
    // NULLs but not two equal empty strings, so customers without a RUT do not collide.
    cambio.rut = QStringLiteral("   ");
    cambio.telefono = std::nullopt;
    cambio.activo = false;
    repo.guardar(cambio, t.admin);
    Sentencia otra(t.base->db(), "SELECT rut, telefono, activo, busqueda, creado_ms, actualizado_ms FROM clientes");
    ASSERT_TRUE(otra.paso());
    EXPECT_TRUE(otra.esNulo(0));
    EXPECT_TRUE(otra.esNulo(1));
    EXPECT_EQ(otra.entero(2), 0);
    // The search text is rebuilt on each save; otherwise the customer could still be found by the
    // dropped RUT or telephone.
    EXPECT_EQ(otra.texto(3), "jose nunez");
    EXPECT_EQ(otra.entero(4), tienda::kAhora);
    EXPECT_EQ(otra.entero(5), tienda::kAhora + 1000);
    // Missing values travel as explicit nulls, so the receiver can tell that they were cleared.
    EXPECT_EQ(t.datos(QStringLiteral("cliente")).at(1).dump(),
              "{\"cliente\":{\"id\":\"" + nuevo.id.toStdString() +
                  "\",\"nombre\":\"José Núñez\",\"rut\":null,\"telefono\":null,\"activo\":false}}");
}

TEST(Clientes, ReglasDeGuardado) {
    Tienda t;
    RepoClientes repo(*t.base);
    const QString malTelefono =
        QStringLiteral("El teléfono no es válido. Escríbelo con números, por ejemplo +56 9 1234 5678.");
    // One broken rule per row. A telephone with 7 digits or with 16 is refused, and so are letters
    // and "#", while the 9 digits of "(2) 2345-6789" are accepted further down with their
    // punctuation kept.
    const std::pair<Cliente, QString> casos[] = {
        {cliente(QStringLiteral("   ")), QStringLiteral("El nombre del cliente es obligatorio.")},
        {cliente(QString(81, QLatin1Char('a'))), QStringLiteral("El nombre es muy largo (máximo 80 letras).")},
        {cliente(QStringLiteral("Ana"), QStringLiteral("15.432.109-K")), kMalDigito},
        {cliente(QStringLiteral("Ana"), QStringLiteral("123456-0")), kMalFormado},
        {cliente(QStringLiteral("Ana"), std::nullopt, QStringLiteral("1234567")), malTelefono},
        {cliente(QStringLiteral("Ana"), std::nullopt, QStringLiteral("1234567890123456")), malTelefono},
        {cliente(QStringLiteral("Ana"), std::nullopt, QStringLiteral("9 1234 ABCD")), malTelefono},
        {cliente(QStringLiteral("Ana"), std::nullopt, QStringLiteral("+56 9 1234 5678 #2")), malTelefono},
    };
    for (const auto& [c, mensaje] : casos)
        EXPECT_EQ(mensajeDe([&] { repo.guardar(c, t.admin); }), mensaje) << c.nombre.toStdString();
    EXPECT_EQ(mensajeDe([&] { repo.guardar(cliente(QStringLiteral("Ana")), t.cajero); }),
              "Solo un administrador puede crear o editar clientes.");
    // The refused saves left neither a customer nor a queued operation.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM clientes")), 0);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM sync_outbox")), 0);

    // Exactly 80 letters is still allowed; the row with 81 above was refused.
    EXPECT_EQ(repo.guardar(cliente(QString(80, QLatin1Char('a'))), t.admin).nombre.size(), 80);
    EXPECT_EQ(repo.guardar(cliente(QStringLiteral("Beto"), std::nullopt, QStringLiteral("(2) 2345-6789")), t.admin)
                  .telefono,
              "(2) 2345-6789");

    // RUT already taken by another customer; the same customer saved again keeps its own.
    const Cliente primero = repo.guardar(cliente(QStringLiteral("Marta Díaz"), QStringLiteral("20987654-k")), t.admin);
    EXPECT_EQ(primero.rut, "20.987.654-K");
    EXPECT_EQ(mensajeDe([&] { repo.guardar(cliente(QStringLiteral("Otra"), QStringLiteral("20.987.654-K")), t.admin); }),
              "El RUT 20.987.654-K ya es de «Marta Díaz».");
    // The duplicate check leaves out the customer being saved, or nobody with a RUT could be
    // edited.
    EXPECT_EQ(repo.guardar(primero, t.admin).rut, "20.987.654-K");
    // The three are the one with 80 letters, Beto and Marta Díaz.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM clientes")), 3);
}

TEST(Clientes, Busqueda) {
    Tienda t;
    RepoClientes repo(*t.base);
    repo.guardar(cliente(QStringLiteral("José Núñez"), QStringLiteral("15.432.109-8")), t.admin);
    repo.guardar(cliente(QStringLiteral("josefa pérez"), std::nullopt, QStringLiteral("+56 9 8765 4321")), t.admin);
    repo.guardar(cliente(QStringLiteral("Ana 100%_cliente")), t.admin);
    // An inactive customer whose name would match "nunez", to show that the ordinary search leaves
    // him out.
    Cliente inactivo = cliente(QStringLiteral("Andrés Núñez"));
    inactivo.activo = false;
    repo.guardar(inactivo, t.admin);

    const std::pair<const char*, QStringList> casos[] = {
        // NOCASE folds ASCII only, so "josefa" sorts before "José".
        {"", {"Ana 100%_cliente", "josefa pérez", "José Núñez"}},
        {"15.432", {"José Núñez"}},
        {"154321098", {"José Núñez"}},
        {"15432109-8", {"José Núñez"}},
        {"JOSE", {"josefa pérez", "José Núñez"}},
        {"núñez jose", {"José Núñez"}},
        {"jose perez", {"josefa pérez"}},
        {"987654", {"josefa pérez"}},
        {"100%", {"Ana 100%_cliente"}},
        {"%", {"Ana 100%_cliente"}},
        {"%_c", {"Ana 100%_cliente"}},
        {"1_0", {}},
        {"_", {"Ana 100%_cliente"}},
        {"a\\", {}},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(nombres(repo.buscar(100, QString::fromUtf8(texto))), esperado) << texto;

    // With the third argument set, inactive customers are included but come last, although
    // "Andrés" sorts before "José".
    EXPECT_EQ(nombres(repo.buscar(100, QStringLiteral("nunez"), true)),
              (QStringList{"José Núñez", "Andrés Núñez"}));  // active first
    // The first argument is a limit: three active customers exist and two come back.
    EXPECT_EQ(repo.buscar(2).size(), 2);
}

TEST(Clientes, EliminarYDescargaDeLaNube) {
    Tienda t;
    RepoClientes repo(*t.base);
    const Cliente c = repo.guardar(cliente(QStringLiteral("Marta")), t.admin);
    EXPECT_EQ(mensajeDe([&] { repo.eliminar(c.id, t.cajero); }), "Solo un administrador puede borrar clientes.");
    repo.eliminar(c.id, t.admin);
    EXPECT_FALSE(repo.porId(c.id).has_value());
    repo.eliminar(c.id, t.admin);  // already gone: nothing queued
    const auto datos = t.datos(QStringLiteral("cliente"));
    // One operation from saving and one from the first deletion; the repeated deletion added none.
    ASSERT_EQ(datos.size(), 2);
    // A deletion sends only the id and the name, with the flag beside the customer and not inside
    // it.
    EXPECT_EQ(datos[1].dump(),
              "{\"cliente\":{\"id\":\"" + c.id.toStdString() + "\",\"nombre\":\"Marta\"},\"eliminado\":true}");

    // The row keeps the id it arrives with. Without activo, or with null as in n3, the customer is
    // active; only an explicit false, as in n2, makes it inactive.
    repo.insertarDesdeNube(Json::parse(R"({"id":"n1","nombre":"Núñez Ltda","rut":"7.654.321-6","telefono":null})"));
    repo.insertarDesdeNube(Json::parse(R"({"id":"n2","nombre":"Baja","rut":null,"activo":false})"));
    repo.insertarDesdeNube(Json::parse(R"({"id":"n3","nombre":"Nula","activo":null})"));
    EXPECT_EQ(repo.porId(QStringLiteral("n1")),
              (Cliente{QStringLiteral("n1"), QStringLiteral("Núñez Ltda"), QStringLiteral("7.654.321-6"), std::nullopt,
                       true}));
    EXPECT_FALSE(repo.porId(QStringLiteral("n2"))->activo);
    EXPECT_TRUE(repo.porId(QStringLiteral("n3"))->activo);
    // Downloaded rows get a search text too, so the bare RUT finds a customer that arrived with
    // points.
    EXPECT_EQ(nombres(repo.buscar(10, QStringLiteral("nunez 7654321"))), QStringList{"Núñez Ltda"});
    // Still the two operations from before: a download is not queued, or it would be sent straight
    // back.
    EXPECT_EQ(t.datos(QStringLiteral("cliente")).size(), 2);
    // The unique RUT index is the last guard against a duplicate download.
    EXPECT_THROW(repo.insertarDesdeNube(Json::parse(R"({"id":"n4","nombre":"Copia","rut":"7.654.321-6"})")),
                 ErrorSqlite);
}

}  // namespace test_clientes
