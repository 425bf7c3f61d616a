/*
 * Checks the people who use the till: creating them, signing in by PIN, changing PINs and removing
 * them. RepoUsuarios receives the acting person with each change and refuses by role before
 * writing. PINs are stored as a salted hash, so the tests read the rows directly to see what is
 * kept. Removing someone marks the row inactive, which frees the PIN but still counts as the shop
 * having users.
 */
#include "apoyo_reloj.h"
#include "db/usuarios.h"

#include "clave_pin.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace test_usuarios {

namespace {
// Gives each test a new in-memory database and a fixed clock. The members are built in the order
// written: repo is constructed from base, so base must stay above it.
class Usuarios : public ::testing::Test {
protected:
    RelojFijo reloj{1736085789000};
    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(":memory:");
    RepoUsuarios repo{*base};
    // Exists only as an actor and has no row in usuarios, so the counts below start at zero.
    const Usuario jefa{QStringLiteral("u-jefa"), QStringLiteral("Jefa"), Rol::admin};  // who adds the people

    struct Fila {
        QString hash, sal;
        bool activo;
        qint64 creado;
    };
    // Reads the stored row by id, bypassing the repository, to see the hash, the salt and the
    // active mark.
    Fila fila(const QString& id) {
        Sentencia s(base->db(), "SELECT pin_hash, pin_sal, activo, creado_ms FROM usuarios WHERE id = ?");
        s.args(id);
        EXPECT_TRUE(s.paso());
        return {s.texto(0), s.texto(1), s.entero(2) != 0, s.entero(3)};
    }
    // Counts every row, the inactive ones included.
    int filas() {
        Sentencia s(base->db(), "SELECT COUNT(*) FROM usuarios");
        s.paso();
        return static_cast<int>(s.entero(0));
    }
    // Fails when f throws nothing or when the message differs. Only ErrorPos is caught, so another
    // exception fails the test by itself.
    template <typename F> void esperaError(F&& f, const char* mensaje) {
        try {
            f();
            ADD_FAILURE() << "se esperaba: " << mensaje;
        } catch (const ErrorPos& e) {
            EXPECT_EQ(e.mensaje(), QString::fromUtf8(mensaje));
        }
    }
};
} // namespace

TEST_F(Usuarios, HashSaladoComoSeGuarda) {
    const Usuario u = repo.crear("  Ana  ", Rol::admin, "5827", jefa);
    EXPECT_EQ(u.nombre, "Ana");
    EXPECT_EQ(u.rol, Rol::admin);
    EXPECT_EQ(u.id.size(), 36);
    const Fila f = fila(u.id);
    // Eight bytes in base64 take 11 characters plus one "=" of padding. The pattern below accepts
    // the URL variant of the alphabet, with - and _ in place of + and /.
    EXPECT_EQ(f.sal.size(), 12);
    EXPECT_TRUE(f.sal.endsWith("="));
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{11}=$").match(f.sal).hasMatch()) << f.sal.toStdString();
    // The hash covers the salt as its stored text, a colon and the PIN. Changing that layout would
    // make the PINs already stored stop matching.
    EXPECT_EQ(f.hash, FirmaActualizacion::sha256((f.sal + ":5827").toUtf8()));
    EXPECT_EQ(f.hash, RepoUsuarios::_hash("5827", f.sal));
    EXPECT_EQ(f.creado, 1736085789000);
    // Known value: sha256("abc:1234").
    EXPECT_EQ(RepoUsuarios::_hash("1234", "abc"), FirmaActualizacion::sha256("abc:1234"));
    EXPECT_NE(RepoUsuarios::nuevaSal(), RepoUsuarios::nuevaSal());
}

TEST_F(Usuarios, TextosQueNoSonPin) {
    repo.crear("Ana", Rol::admin, "1234", jefa);
    // Includes full-width digits, which Unicode counts as digits but a PIN does not accept.
    // Signing in with such text finds nobody and does not throw, while validarPin reports the
    // rule.
    for (const char* t : {"123", "1234567", "12a4", " 1234", "1234 ", "", "１２３４", "12-34"}) {
        EXPECT_TRUE(repo.autenticarPorPin(t).isEmpty()) << t;
        esperaError([&] { RepoUsuarios::validarPin(t); }, "El PIN debe tener entre 4 y 6 números.");
    }
    for (const char* t : {"1234", "12345", "123456", "0000"})
        EXPECT_NO_THROW(RepoUsuarios::validarPin(t)) << t;
}

TEST_F(Usuarios, AutenticarYOrden) {
    const Usuario zoe = repo.crear("Zoe", Rol::cajero, "1111", jefa);
    const Usuario ana = repo.crear("Ana", Rol::admin, "2222", jefa);
    const Usuario bea = repo.crear("Bea", Rol::cajero, "3333", jefa);
    const auto lista = repo.activos();
    ASSERT_EQ(lista.size(), 3);
    EXPECT_EQ(lista[0].nombre, "Bea"); // cashiers first, by name
    EXPECT_EQ(lista[1].nombre, "Zoe");
    EXPECT_EQ(lista[2].nombre, "Ana");

    auto encontrados = repo.autenticarPorPin("1111");
    ASSERT_EQ(encontrados.size(), 1);
    EXPECT_EQ(encontrados[0].id, zoe.id);
    EXPECT_EQ(encontrados[0].rol, Rol::cajero);
    EXPECT_TRUE(repo.autenticarPorPin("4444").isEmpty());
    // One digit more than Zoe's PIN: the match is on the whole PIN, not on its beginning.
    EXPECT_TRUE(repo.autenticarPorPin("11111").isEmpty());

    repo.quitar(bea.id, ana);
    EXPECT_TRUE(repo.autenticarPorPin("3333").isEmpty()) << "una persona quitada no entra";
    EXPECT_EQ(repo.activos().size(), 2);
}

TEST_F(Usuarios, CrearRespetaReglas) {
    const Usuario ana = repo.crear("Ana", Rol::admin, "1234", jefa);
    esperaError([&] { repo.crear("Otro", Rol::cajero, "1234", jefa); },
                "Ese PIN ya lo usa otra persona. Elige otro.");
    esperaError([&] { repo.crear("   ", Rol::cajero, "5555", jefa); }, "El nombre es obligatorio.");
    // Both the name and the PIN are wrong here, and the PIN's message is the one given, so the PIN
    // is checked first.
    esperaError([&] { repo.crear("   ", Rol::cajero, "55", jefa); }, "El PIN debe tener entre 4 y 6 números.");
    EXPECT_EQ(filas(), 1);

    // An inactive person does not hold their PIN.
    const Usuario beto = repo.crear("Beto", Rol::cajero, "7777", jefa);
    repo.quitar(beto.id, ana);
    EXPECT_NO_THROW(repo.crear("Carla", Rol::cajero, "7777", jefa));
}

TEST_F(Usuarios, SoloUnAdministradorAgregaPersonas) {
    const Usuario cajera{QStringLiteral("u-caja"), QStringLiteral("Carla"), Rol::cajero};
    // A default-made person has no admin rights either.
    const Usuario nadie;
    for (const Usuario& actor : {cajera, nadie})
        for (Rol rol : {Rol::admin, Rol::cajero})
            esperaError([&] { repo.crear("Intrusa", rol, "4321", actor); }, "Solo un administrador puede agregar personas.");
    EXPECT_EQ(filas(), 0);
    EXPECT_EQ(repo.crear("Ana", Rol::admin, "4321", jefa).rol, Rol::admin);
}

TEST_F(Usuarios, QuitarYCambiarPin) {
    const Usuario ana = repo.crear("Ana", Rol::admin, "1234", jefa);
    const Usuario beto = repo.crear("Beto", Rol::cajero, "5678", jefa);
    const Usuario carla = repo.crear("Carla", Rol::cajero, "9012", jefa);

    esperaError([&] { repo.quitar(carla.id, beto); }, "Solo un administrador puede quitar personas.");
    esperaError([&] { repo.quitar(ana.id, ana); },
                "No puedes quitarte a ti mismo. Entra con otro administrador para hacerlo.");
    esperaError([&] { repo.cambiarPin(carla.id, "4444", beto); },
                "Solo un administrador puede cambiar el PIN de otra persona.");
    // Changing one's own PIN needs no admin, but the new one must still be free among the active
    // people.
    esperaError([&] { repo.cambiarPin(beto.id, "9012", beto); },
                "Ese PIN ya lo usa otra persona. Elige otro.");
    esperaError([&] { repo.cambiarPin(beto.id, "90", beto); }, "El PIN debe tener entre 4 y 6 números.");
    EXPECT_TRUE(fila(carla.id).activo);

    // One's own PIN again: allowed, with a new salt and so a new hash.
    const Fila antes = fila(beto.id);
    // The check for a PIN in use has to leave out the person's own row, or this would be refused.
    repo.cambiarPin(beto.id, "5678", beto);
    const Fila despues = fila(beto.id);
    EXPECT_NE(antes.sal, despues.sal);
    EXPECT_NE(antes.hash, despues.hash);
    EXPECT_EQ(repo.autenticarPorPin("5678").size(), 1);

    repo.cambiarPin(carla.id, "4444", ana);
    EXPECT_TRUE(repo.autenticarPorPin("9012").isEmpty());
    // value(0) yields a default person when the list is empty, so a failed sign-in shows as a
    // wrong id and not as a crash.
    EXPECT_EQ(repo.autenticarPorPin("4444").value(0).id, carla.id);

    // An id that matches nobody changes nothing, silently.
    EXPECT_NO_THROW(repo.quitar("no-existe", ana));
    EXPECT_NO_THROW(repo.cambiarPin("no-existe", "3030", ana));
}

TEST_F(Usuarios, HayUsuariosCuentaInactivos) {
    EXPECT_FALSE(repo.hayUsuarios());
    const Usuario ana = repo.crear("Ana", Rol::admin, "1234", jefa);
    const Usuario beto = repo.crear("Beto", Rol::admin, "5678", jefa);
    repo.quitar(ana.id, beto);
    // Nobody can remove themselves, so the last person has to be removed by an actor who has no
    // row.
    repo.quitar(beto.id, Usuario{"otro", "Otro", Rol::admin});
    EXPECT_TRUE(repo.activos().isEmpty());
    // Inactive rows still count, so a shop whose people were all removed is not taken for a new
    // one.
    EXPECT_TRUE(repo.hayUsuarios());
}

TEST_F(Usuarios, NadaDeUsuariosVaALaNube) {
    const Usuario ana = repo.crear("Ana", Rol::admin, "1234", jefa);
    repo.cambiarPin(ana.id, "4321", ana);
    Sentencia s(base->db(), "SELECT COUNT(*) FROM sync_outbox");
    s.paso();
    // Neither creating a person nor changing a PIN may queue anything for sync, so hashes and
    // salts stay on the computer.
    EXPECT_EQ(s.entero(0), 0);
}

}  // namespace test_usuarios
