// Forgotten PIN: the new-PIN rules, the demonstration flag and the recovery with a signed code.
#include "apoyo_shell.h"
#include "clave_pin.h"
#include "claves_prueba.h"
#include "esperar.h"
#include "pantallas/arranque/pin_olvidado.h"
#include "pos.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <sodium.h>

namespace test_pin_olvidado {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
using Claves = pruebas::ClavesPrueba;
const QString kNoSirve = QStringLiteral("Esa clave no sirve para este número. Cópiala entera, tal como te la enviaron.");

struct ConDialogo {
    Carpeta c;
    Ventana v;
    Claves claves;
    DialogoPinOlvidado* d = nullptr;
    ConDialogo() {
        EXPECT_TRUE(v.esperarEstado());
        abrir();
    }
    void abrir() {
        d = new DialogoPinOlvidado(v.inicio, v.estado(), claves.publica);
        d->open();
    }
    // Clicks the dialog's main button as shown now ("Seguir", then "Guardar PIN").
    void principal() {
        for (auto* b : d->findChildren<BotonPrincipal*>("botonPrincipalPin"))
            if (b->isVisible())
                return prueba_widgets::clicVentana(b);
        FAIL() << "sin botón principal";
    }
    // "Seguir" with the code and waits until the check ends with the error given, or with the code accepted.
    bool seguir(const QString& codigo, const std::optional<QString>& error) {
        d->campoClave()->setPlainText(codigo);
        principal();
        return esperarQue([&] { return error ? d->error() == *error : d->verificado(); });
    }
};
}  // namespace

TEST(PinOlvidado, ReglasDelPinNuevo) {
    const struct {
        QString pin, repeticion;
        std::optional<QString> error;
    } casos[] = {
        {"123", "999", "El PIN debe tener entre 4 y 6 números."},
        {"12a4", "12a4", "El PIN debe tener entre 4 y 6 números."},
        {"1234567", "1234567", "El PIN debe tener entre 4 y 6 números."},
        {"١٢٣٤", "١٢٣٤", "El PIN debe tener entre 4 y 6 números."},
        {"1234", "1235", "Los dos PIN no coinciden."},
        {"5827", "5827", "Ese PIN es muy fácil de adivinar. Elige otro."},
        {"9164", "9164", "Ese PIN es muy fácil de adivinar. Elige otro."},
        {"4073", "4073", "Ese PIN es muy fácil de adivinar. Elige otro."},
        {"790218", "790218", "Ese PIN es muy fácil de adivinar. Elige otro."},
        {"2468", "2468", std::nullopt},
        {"135790", "135790", std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(pin_olvidado::validarPinNuevo(c.pin, c.repeticion), c.error) << c.pin.toStdString();
}

TEST(PinOlvidado, CodigoFirmadoDejaElegirPinNuevoUnaSolaVez) {
    ConDialogo t;
    const QString numero = t.d->numero();
    EXPECT_TRUE(numero.startsWith(t.v.estado().codigoMaquina() + "-"));
    // Copying puts the number on the clipboard.
    t.d->findChild<QToolButton*>("botonCopiarNumero")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), numero);

    // Empty, then a code for another challenge.
    EXPECT_TRUE(t.seguir("   ", "Pega aquí la clave que te enviaron.")) << t.d->error().toStdString();
    const QString otro = numero.left(numero.indexOf('-') + 1) + (numero.endsWith("0000") ? "1111" : "0000");
    EXPECT_TRUE(t.seguir(t.claves.codigoPara(otro), kNoSirve)) << t.d->error().toStdString();
    EXPECT_FALSE(t.d->verificado());

    // The right code, pasted with a line break inside.
    QString codigo = t.claves.codigoPara(numero);
    codigo.insert(20, "\n ");
    ASSERT_TRUE(t.seguir(codigo, std::nullopt)) << t.d->error().toStdString();
    EXPECT_EQ(t.d->quienEres(), nullptr);  // one administrator only
    t.d->campoPin()->ponerTexto("5827");
    t.d->campoRepetir()->ponerTexto("5827");
    t.principal();
    EXPECT_EQ(t.d->error(), "Ese PIN es muy fácil de adivinar. Elige otro.");
    t.d->campoPin()->ponerTexto("2468");
    t.d->campoRepetir()->ponerTexto("2468");
    QPointer<DialogoPinOlvidado> d = t.d;
    t.principal();
    ASSERT_TRUE(esperarQue([&] { return !d || !d->isVisible(); })) << t.d->error().toStdString();

    EstadoApp& e = t.v.estado();
    const QList<Usuario> con = e.pos().usuarios().autenticarPorPin("2468");
    ASSERT_EQ(con.size(), 1);
    EXPECT_TRUE(con.first().esAdmin());
    EXPECT_EQ(e.pos().base().leerConfig("pin_cambiado_" + con.first().id), "si");
    // The cashier still has the demonstration PIN: the notice stays.
    EXPECT_FALSE(e.pos().base().leerConfig("pin_demo_cambiado").has_value());

    // The next opening has a new challenge, and the used code no longer serves.
    t.abrir();
    EXPECT_NE(t.d->numero(), numero);
    EXPECT_TRUE(t.seguir(codigo, kNoSirve)) << t.d->error().toStdString();
    EXPECT_FALSE(t.d->verificado());
}

}  // namespace test_pin_olvidado
