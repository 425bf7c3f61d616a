// Settings screen: who reaches it, the order of its panels, the shop name, cash rounding, brand colour and
// receipt panels, and the people and PINs panel with its dialogs.
#include "apoyo_pantallas.h"
#include "esperar.h"
#include "pantallas/configuracion/configuracion.h"
#include "pantallas/configuracion/dialogo_persona.h"
#include "pantallas/configuracion/dialogo_pin.h"
#include "pantallas/configuracion/muestra_paleta.h"
#include "pantallas/configuracion/seccion_apariencia.h"
#include "pantallas/configuracion/seccion_boleta.h"
#include "pantallas/configuracion/seccion_personas.h"
#include "pantallas/configuracion/seccion_tienda.h"
#include "pantallas/configuracion/titulo_panel.h"
#include "pantallas/configuracion/respaldo.h"
#include "tema.h"
#include "widgets/interruptor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace test_configuracion {

using namespace prueba_pantallas;
using prueba_widgets::esperarQue;

namespace {
// The titles come in the order findChildren walks the object tree, which is the order the panels
// were added to their parents. The comparison is therefore about build order, not position on
// screen.
QStringList titulosDePaneles(QWidget* pantalla) {
    QStringList r;
    for (Titulo* t : pantalla->findChildren<Titulo*>())
        r << t->titulo();
    return r;
}

// Goes straight to the stored configuration, past any widget. An empty optional means the key is
// absent, which the tests keep apart from a key holding some text.
std::optional<QString> config(Tarvo& t, const QString& clave) { return t.pos().base().leerConfig(clave); }
}  // namespace

// Builds three tills in turn: a cashier's, an administrator's without the backup panel, and an
// administrator's with it. The first two sit in their own blocks so that each Tarvo is destroyed
// before the next one is built.
TEST(Configuracion, SoloAdministradoresYOrdenDeLosPaneles) {
    {
        Tarvo t;
        t.entrar(false);
        auto* p = t.poner(new PantallaConfiguracion(t.e()));
        // Asserted rather than expected, because the next check dereferences the label.
        auto* titulo = p->findChild<QLabel*>("tituloVacio");
        ASSERT_NE(titulo, nullptr);
        EXPECT_EQ(titulo->text(), "Solo para administradores");
        EXPECT_EQ(p->findChild<QLabel*>("detalleVacio")->text(), "Pide a un administrador que entre con su PIN.");
        // findChildren also returns hidden widgets, so an empty list means that no panel was built
        // for the cashier, not merely that none is showing.
        EXPECT_TRUE(p->findChildren<Titulo*>().isEmpty());
    }
    {
        Tarvo t(false);
        t.entrar(true);
        auto* p = t.poner(new PantallaConfiguracion(t.e()));
        EXPECT_EQ(titulosDePaneles(p), QStringList({"Tienda", "Apariencia", "Boleta", "Personas y PIN",
                                                    "Sincronización con la app del dueño"}));
        // Without backups the section itself must be absent, not only its title; the other five
        // panels keep their order.
        EXPECT_EQ(p->findChild<SeccionRespaldo*>(), nullptr);
    }
    Tarvo t;
    t.entrar(true);
    auto* p = t.poner(new PantallaConfiguracion(t.e()));
    // The backup panel takes its place between the people and the synchronisation panels, giving
    // six titles instead of five.
    EXPECT_EQ(titulosDePaneles(p), QStringList({"Tienda", "Apariencia", "Boleta", "Personas y PIN", "Respaldo",
                                                "Sincronización con la app del dueño"}));
    EXPECT_EQ(p->findChild<QLabel*>("tituloEncabezado")->text(), "Configuración");
    // The column never grows past its maximum width.
    EXPECT_LE(p->findChild<QWidget*>("columnaConfiguracion")->width(), px(760));
}

// The save button follows the trimmed text: it is on only while that text differs from the stored
// name. Whether the name is acceptable is decided later, when the button is pressed.
TEST(Configuracion, NombreDeLaTienda) {
    Tarvo t;
    t.entrar(true);
    // Set before the panel exists, so the text found in the field must have been read from the
    // store.
    t.pos().cambiarNombreTienda("Almacén Rosa", t.usuario(true));
    auto* s = t.poner(new SeccionTienda(t.e()));
    QLineEdit* campo = s->campoNombre();
    EXPECT_EQ(campo->text(), "Almacén Rosa");
    EXPECT_FALSE(s->botonGuardar()->isEnabled());
    // Spaces at either end do not make it a different name.
    campo->setText("  Almacén Rosa ");
    EXPECT_FALSE(s->botonGuardar()->isEnabled());
    campo->setText("   ");
    // Three spaces trim to an empty text, which differs from the stored name, so the button is on.
    // The refusal comes from the click, which leaves the old name in place.
    EXPECT_TRUE(s->botonGuardar()->isEnabled());
    s->botonGuardar()->click();
    EXPECT_EQ(s->error(), "El nombre no puede quedar vacío.");
    EXPECT_EQ(t.e().nombreTienda(), "Almacén Rosa");
    // Enter saves; the error goes, observers are told and the message shows.
    int avisos = 0;
    QObject::connect(&t.e(), &EstadoApp::cambio, [&] { ++avisos; });
    campo->setFocus();
    campo->setText(" Almacén Rosa 2 ");
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(t.e().nombreTienda(), "Almacén Rosa 2");
    EXPECT_TRUE(s->error().isEmpty());
    // At least one notice is required, not exactly one, so a save that tells observers more than
    // once still passes.
    EXPECT_GE(avisos, 1);
    EXPECT_EQ(t.mensaje(), "Nombre de la tienda guardado.");
    t.girar();
    // The field was typed with spaces around the name and the stored name has none; the button
    // goes off because the two agree again once trimmed.
    EXPECT_FALSE(s->botonGuardar()->isEnabled());
}

// Receipt lines are trimmed and blank ones dropped before they are stored, and the limit of five
// applies to what remains. The key exists only while there is some text to keep.
TEST(Configuracion, DatosDeLaBoleta) {
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionBoleta(t.e()));
    QPlainTextEdit* campo = s->campoDatos();
    EXPECT_TRUE(campo->toPlainText().isEmpty());
    EXPECT_FALSE(s->botonGuardar()->isEnabled());
    // Six lines with text, one over the limit. The refusal must leave the typed text as it was, so
    // that the person can shorten it, and must not write the key.
    campo->setPlainText("1\n2\n3\n4\n5\n6");
    s->botonGuardar()->click();
    EXPECT_EQ(s->error(), "Usa como máximo 5 líneas.");
    EXPECT_EQ(campo->toPlainText(), "1\n2\n3\n4\n5\n6");
    EXPECT_FALSE(config(t, "datos_boleta").has_value());
    // Splitting this at the line breaks gives nine pieces, four of them empty, the last one after
    // the final break. Five lines remain, exactly the limit, so it is accepted although it was
    // typed over more lines than the refused text.
    campo->setPlainText("RUT 76.123.456-7\n\n  Av. Principal 123  \n\nFono 1\n\nA\nB\n");
    s->botonGuardar()->click();
    EXPECT_TRUE(s->error().isEmpty());
    EXPECT_EQ(config(t, "datos_boleta"), "RUT 76.123.456-7\nAv. Principal 123\nFono 1\nA\nB");
    // The field is rewritten with the cleaned text, so it shows what was stored and not what was
    // typed.
    EXPECT_EQ(campo->toPlainText(), "RUT 76.123.456-7\nAv. Principal 123\nFono 1\nA\nB");
    EXPECT_EQ(t.mensaje(), "Datos de la boleta guardados.");
    t.girar();
    EXPECT_FALSE(s->botonGuardar()->isEnabled());
    // Emptied and saved: the key goes and the button turns off, since nothing stored reads as empty.
    campo->setPlainText("");
    ASSERT_TRUE(s->botonGuardar()->isEnabled());
    s->botonGuardar()->click();
    EXPECT_FALSE(config(t, "datos_boleta").has_value());
    t.girar();
    EXPECT_FALSE(s->botonGuardar()->isEnabled());
}

// Three panels share one till. Each change is made through a widget and then checked in the Pos,
// to show that it was applied and not just drawn.
TEST(Configuracion, RedondeoPapelYColor) {
    Tarvo t;
    t.entrar(true);
    auto* tienda = t.poner(new SeccionTienda(t.e()));
    auto* boleta = t.poner(new SeccionBoleta(t.e()));
    auto* apariencia = t.poner(new SeccionApariencia(t.e()));
    // The starting value is read instead of assumed, so the test checks that the switch flips it
    // whatever the default is.
    const bool antes = t.pos().redondearEfectivo();
    EXPECT_EQ(tienda->interruptorRedondeo()->valor(), antes);
    QTest::mouseClick(tienda->interruptorRedondeo()->interruptor(), Qt::LeftButton);
    EXPECT_EQ(t.pos().redondearEfectivo(), !antes);
    // The setting is stored as a word: if rounding was on before the click it is now off and the
    // key holds \"no\"; otherwise it holds \"si\".
    EXPECT_EQ(config(t, "redondeo_efectivo"), antes ? "no" : "si");

    QComboBox* papel = boleta->papel();
    ASSERT_EQ(papel->count(), 3);
    EXPECT_EQ(papel->itemText(0), "Rollo 80 mm (impresora de boletas)");
    EXPECT_EQ(papel->itemText(1), "Rollo 58 mm (impresora chica)");
    EXPECT_EQ(papel->itemText(2), "Hoja carta (impresora normal)");
    papel->setCurrentIndex(2);
    // QComboBox emits activated only when a person picks an item, not when setCurrentIndex is
    // called, so the signal is sent by hand to stand for the choice.
    emit papel->activated(2);
    EXPECT_EQ(t.pos().papelBoleta(), PapelBoleta::carta);

    ASSERT_EQ(apariencia->muestras().size(), PaletaMarca::todas().size());
    // The last swatch is used because it is expected not to be the current one. The check below
    // confirms it, since clicking the current colour would prove nothing.
    Muestra* otra = apariencia->muestras().back();
    EXPECT_FALSE(otra->actual());
    QTest::mouseClick(otra, Qt::LeftButton);
    EXPECT_EQ(Colores::paleta().id, otra->paletaId());
    EXPECT_EQ(t.pos().colorMarca(), otra->paletaId());
    t.girar();
    EXPECT_TRUE(otra->actual());
    // The expected name is read from the active palette after the click, so the swatch, the
    // caption and the palette in use must all agree.
    EXPECT_EQ(otra->accessibleName(), "Color " + Colores::paleta().nombre);
    EXPECT_EQ(apariencia->lineaColor()->text(), "Color de la marca · " + Colores::paleta().nombre);
    // Counting over all swatches also catches the previous one staying marked next to the new one.
    int actuales = 0;
    for (Muestra* m : apariencia->muestras())
        actuales += m->actual() ? 1 : 0;
    EXPECT_EQ(actuales, 1);
    // The active palette is reached through Colores without any Tarvo, so it is shared by the
    // whole process. The choice is cleared here so that it does not carry over into later tests.
    t.e().cambiarApariencia(std::nullopt);
}

// A screen left open after the person changed to a cashier acts with the cashier's rights: refused, nothing
// stored. Creating a person has no check of its own in the user repository.
TEST(Configuracion, CadaOperacionRevisaElRolDeQuienEntro) {
    Tarvo t;
    t.entrar(true);
    auto* p = t.poner(new PantallaConfiguracion(t.e()));
    // These pointers are taken while the administrator is signed in and are still used after the
    // change of person, which is the situation of a screen left open.
    auto* tienda = p->findChild<SeccionTienda*>();
    auto* boleta = p->findChild<SeccionBoleta*>();
    auto* personas = p->findChild<SeccionPersonas*>();
    t.entrar(false);
    tienda->campoNombre()->setText("Otra");
    tienda->botonGuardar()->click();
    EXPECT_EQ(tienda->error(), "Solo un administrador puede cambiar la configuración.");
    // The name is still the one the till had at the start, so the refusal came before any write.
    EXPECT_EQ(t.e().nombreTienda(), "Mi tienda");
    boleta->campoDatos()->setPlainText("RUT 1");
    boleta->botonGuardar()->click();
    EXPECT_FALSE(config(t, "datos_boleta").has_value());
    const int antes = t.pos().usuarios().activos().size();
    personas->botonAgregar()->click();
    // The dialog still opens for a cashier. The role is checked when the dialog is accepted, so
    // the test has to fill it in completely to reach that check.
    auto* d = qobject_cast<DialogoPersona*>(t.esperarDialogo());
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->campoNombre(), "Ana");
    QTest::keyClicks(d->campoPin()->entrada(), "2468");
    QTest::keyClicks(d->campoRepetir()->entrada(), "2468");
    QTest::keyClick(d->campoRepetir()->entrada(), Qt::Key_Return);
    ASSERT_TRUE(t.esperarMensaje("Solo un administrador puede cambiar la configuración."));
    // The count is compared with the one taken before the dialog, because a refusal message alone
    // would not prove that nobody was created.
    EXPECT_EQ(t.pos().usuarios().activos().size(), antes);
}

// Follows the demonstration PIN notice while the two people change their PINs one after the other.
// A row's pill depends on that person alone; the notice and the pin_demo_cambiado flag depend on
// everybody.
TEST(Configuracion, FilasDePersonas) {
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionPersonas(t.e()));
    const Usuario admin = t.usuario(true), cajero = t.usuario(false);
    // Looks the row up by the person's id on each call. A change of PIN refreshes the panel, and a
    // pointer kept from before could belong to a row that has been replaced.
    auto fila = [&](const Usuario& u) { return s->findChild<QWidget*>("filaPersona_" + u.id); };
    ASSERT_NE(fila(admin), nullptr);
    EXPECT_EQ(fila(admin)->findChild<QLabel*>("nombrePersona")->text(), "Administrador (tú)");
    EXPECT_EQ(fila(admin)->findChild<QLabel*>("rolPersona")->text(), "Administrador");
    EXPECT_EQ(fila(cajero)->findChild<QLabel*>("nombrePersona")->text(), "Cajero");
    // Cashiers first.
    EXPECT_LT(fila(cajero)->y(), fila(admin)->y());
    auto* propio = fila(admin)->findChild<QToolButton*>("botonQuitarPersona");
    // The button is present in the signed-in person's own row but both hidden and disabled, so
    // people cannot remove themselves from here.
    EXPECT_FALSE(propio->isVisible());
    EXPECT_FALSE(propio->isEnabled());
    EXPECT_EQ(fila(cajero)->findChild<QToolButton*>("botonQuitarPersona")->toolTip(), "Quitar a Cajero");
    ASSERT_NE(s->avisoDemo(), nullptr);
    EXPECT_EQ(s->avisoDemo()->texto(),
              "Hay PIN de demostración (5827 y 9164). Cámbialos antes de usar la tarvo con clientes.");
    EXPECT_NE(fila(cajero)->findChild<Etiqueta*>("pillPinDemo"), nullptr);

    // The cashier's PIN: its pill goes, the notice stays.
    fila(cajero)->findChild<QPushButton*>("botonCambiarPin")->click();
    auto* d = qobject_cast<DialogoPin*>(t.esperarDialogo());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Cambiar PIN de Cajero");
    QTest::keyClicks(d->campoPin()->entrada(), "2468");
    QTest::keyClicks(d->campoRepetir()->entrada(), "2469");
    d->findChild<QPushButton*>("botonAccion")->click();
    // The mismatch is reported under the repeat field and the dialog stays open; the following
    // lines go on using the same pointer.
    EXPECT_EQ(d->campoRepetir()->error(), "Los dos PIN no coinciden.");
    // ponerTexto replaces the content. Typing with keyClicks would add to the 2469 already there.
    d->campoRepetir()->ponerTexto("2468");
    QTest::keyClick(d->campoRepetir()->entrada(), Qt::Key_Return);
    ASSERT_TRUE(t.esperarMensaje("PIN de Cajero cambiado."));
    t.girar();
    // The lookup returns a list, and a size of one shows that the new PIN identifies a single
    // person.
    EXPECT_EQ(t.pos().usuarios().autenticarPorPin("2468").size(), 1);
    EXPECT_EQ(fila(cajero)->findChild<Etiqueta*>("pillPinDemo"), nullptr);
    EXPECT_NE(s->avisoDemo(), nullptr);
    // The administrator still has a demonstration PIN, so the flag for the whole till must not be
    // written yet.
    EXPECT_FALSE(config(t, "pin_demo_cambiado").has_value());

    // The administrator's own PIN works too; then the notice goes here and the flag is set.
    fila(admin)->findChild<QPushButton*>("botonCambiarPin")->click();
    d = qobject_cast<DialogoPin*>(t.esperarDialogo());
    ASSERT_NE(d, nullptr);
    // Five digits, inside the accepted range of four to six, where the other PINs in these tests
    // use four.
    QTest::keyClicks(d->campoPin()->entrada(), "13579");
    QTest::keyClicks(d->campoRepetir()->entrada(), "13579");
    QTest::keyClick(d->campoRepetir()->entrada(), Qt::Key_Return);
    ASSERT_TRUE(t.esperarMensaje("PIN de Administrador cambiado."));
    t.girar();
    // With the second PIN changed no demonstration PIN is left. The flag, the notice and the
    // repository's own answer must all say so.
    EXPECT_EQ(config(t, "pin_demo_cambiado"), "si");
    EXPECT_EQ(s->avisoDemo(), nullptr);
    EXPECT_FALSE(t.pos().usuarios().pinesDemoSinCambiar());
}

// Opens the dialog twice: first for input errors caught inside it and a clash found on saving,
// then for a person who is created.
TEST(Configuracion, AgregarPersona) {
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionPersonas(t.e()));
    // Both errors at once; the dialog stays.
    s->botonAgregar()->click();
    auto* d = qobject_cast<DialogoPersona*>(t.esperarDialogo());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Agregar persona");
    QTest::keyClicks(d->campoPin()->entrada(), "1");
    d->findChild<QPushButton*>("botonAccion")->click();
    EXPECT_EQ(d->errorNombre(), "Escribe el nombre.");
    // The single digit was typed in the PIN field, but its error is shown under the repeat field.
    EXPECT_EQ(d->campoRepetir()->error(), "El PIN debe tener entre 4 y 6 números.");
    // Comparing pointers shows that this is the same dialog and not a new one opened after the
    // failure.
    EXPECT_EQ(t.dialogo(), d);
    // A PIN another person has: refused after the dialog closed, nobody created.
    QTest::keyClicks(d->campoNombre(), "jose  perez");
    // Capitals are put in as the name is typed. The double space is still there at this point, so
    // the field does not tidy spaces while the person is typing.
    EXPECT_EQ(d->campoNombre()->text(), "Jose  Perez");
    d->campoPin()->ponerTexto("2468");
    d->campoRepetir()->ponerTexto("2468");
    // The cashier takes 2468 behind the open dialog, after both fields were filled in. The
    // dialog's own checks pass and the clash comes out only when the person is saved.
    t.pos().usuarios().cambiarPin(t.usuario(false).id, "2468", t.usuario(true));
    d->findChild<QPushButton*>("botonAccion")->click();
    ASSERT_TRUE(t.esperarMensaje("Ese PIN ya lo usa otra persona. Elige otro."));
    EXPECT_TRUE(t.mensajeEsError());
    // Two is the number the till starts with, the administrator and the cashier.
    EXPECT_EQ(t.pos().usuarios().activos().size(), 2);
    EXPECT_TRUE(t.sinDialogo());
    // An administrator with a free PIN: created, never marked as having a demonstration PIN.
    s->botonAgregar()->click();
    d = qobject_cast<DialogoPersona*>(t.esperarDialogo());
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->campoNombre(), "Ana");
    // The second entry is the administrator role, as esAdmin confirms further down.
    d->rol()->setCurrentIndex(1);
    d->campoPin()->ponerTexto("8642");
    d->campoRepetir()->ponerTexto("8642");
    QTest::keyClick(d->campoRepetir()->entrada(), Qt::Key_Return);
    ASSERT_TRUE(t.esperarMensaje("Ana ya puede entrar con su PIN."));
    const QList<Usuario> ana = t.pos().usuarios().autenticarPorPin("8642");
    ASSERT_EQ(ana.size(), 1);
    EXPECT_EQ(ana[0].nombre, "Ana");
    EXPECT_TRUE(ana[0].esAdmin());
    // A new person gets the per-person flag at once, because the PIN was chosen here. That flag is
    // what keeps the row free of the demonstration pill.
    EXPECT_EQ(config(t, "pin_cambiado_" + ana[0].id), "si");
    t.girar();
    EXPECT_EQ(s->findChild<QWidget*>("filaPersona_" + ana[0].id)->findChild<Etiqueta*>("pillPinDemo"), nullptr);
}

// Digits and letters typed as soon as a dialog of the panel appears land in its first field.
TEST(Configuracion, LosDialogosDePersonasAbrenConElCursorEnSuPrimerCampo) {
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionPersonas(t.e()));
    const QString cajero = t.usuario(false).id;
    // Each case holds functions instead of widgets: the button is looked up when its turn comes,
    // and the first field can be found only once its dialog exists and is cast to its own type.
    const struct {
        const char* caso;
        std::function<QPushButton*()> boton;
        std::function<QLineEdit*(Dialogo*)> campo;
        QString tecleado;
    } casos[] = {
        {"Agregar persona", [&] { return s->botonAgregar(); },
         [](Dialogo* d) { return qobject_cast<DialogoPersona*>(d)->campoNombre(); }, "Ana"},
        {"Cambiar PIN", [&] { return s->findChild<QWidget*>("filaPersona_" + cajero)->findChild<QPushButton*>("botonCambiarPin"); },
         [](Dialogo* d) { return qobject_cast<DialogoPin*>(d)->campoPin()->entrada(); }, "2468"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTest::mouseClick(c.boton(), Qt::LeftButton);
        Dialogo* d = t.esperarDialogo();
        ASSERT_NE(d, nullptr);
        QLineEdit* campo = c.campo(d);
        ASSERT_NE(campo, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), campo);
        // The keys go to whatever widget has the focus, not to the expected field, so text landing
        // elsewhere would make the next check fail.
        QTest::keyClicks(QApplication::focusWidget(), c.tecleado);
        EXPECT_EQ(campo->text(), c.tecleado);
        // Escape leaves without saving, so the next case starts with no dialog open and the people
        // unchanged.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(t.sinDialogo());
    }
}

// A person on a numeric keypad types a PIN quickly (50 ms a key) and presses Enter after a short pause: the first
// Enter accepts, in both dialogs of the panel.
TEST(Configuracion, PinTecleadoRapidoSeAceptaConElPrimerEnter) {
    Tarvo t;
    t.entrar(true);
    auto* s = t.poner(new SeccionPersonas(t.e()));
    const QString cajero = t.usuario(false).id;
    const struct {
        const char* caso;
        std::function<QPushButton*()> boton;
        // An empty entry types nothing and only uses up a Tab. In \"Agregar persona\" it steps
        // over the stop between the name and the PIN.
        QStringList campos;  // typed in order, Tab between them
        QString mensaje;
    } casos[] = {
        {"Cambiar PIN", [&] { return s->findChild<QWidget*>("filaPersona_" + cajero)->findChild<QPushButton*>("botonCambiarPin"); },
         {"2468", "2468"}, "PIN de Cajero cambiado."},
        {"Agregar persona", [&] { return s->botonAgregar(); }, {"Ana", "", "8642", "8642"}, "Ana ya puede entrar con su PIN."},
    };
    // The time given to each key event, in milliseconds. It is declared outside the loop so that
    // it keeps growing from one case to the next.
    ulong ms = 5'000'000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        t.mensajes.marcar();
        prueba_widgets::clicVentana(c.boton());
        ASSERT_NE(t.esperarDialogo(), nullptr);
        t.girar();
        for (int i = 0; i < c.campos.size(); ++i) {
            // No Tab before the first entry, because the dialog opens with the cursor already in
            // its first field. A Tab advances the clock by 50 ms like the other keys.
            if (i > 0)
                prueba_widgets::teclaVentana(t.ventana.get(), Qt::Key_Tab, "\t", ms += 50);
            for (QChar ch : c.campos[i]) {
                ms += 50;
                // Works out the key code from the character: '2' gives Key_0 + 2, and 'n' becomes
                // 'N', 13 places after 'A', so Key_N. It suits digits and unaccented letters only,
                // which is all the cases use.
                const int tecla = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A + (ch.toUpper().unicode() - 'A');
                prueba_widgets::teclaVentana(t.ventana.get(), tecla, QString(ch), ms);
            }
        }
        // A single Enter, 800 ms after the last digit. No second one is sent, so a dialog that
        // swallowed the first would stay open and fail both checks.
        prueba_widgets::teclaVentana(t.ventana.get(), Qt::Key_Return, "\r", ms += 800);
        EXPECT_TRUE(t.esperarMensaje(c.mensaje));
        EXPECT_TRUE(t.sinDialogo());
    }
}

TEST(Configuracion, QuitarPersona) {
    Tarvo t;
    t.entrar(true);
    // Only the cashier still has a demonstration PIN.
    const Usuario admin = t.usuario(true), cajero = t.usuario(false);
    // Written directly to the store, and before the panel is built, so the administrator counts as
    // having changed the PIN without going through the dialog.
    t.pos().base().guardarConfig("pin_cambiado_" + admin.id, "si");
    auto* s = t.poner(new SeccionPersonas(t.e()));
    ASSERT_NE(s->avisoDemo(), nullptr);
    auto* quitar = s->findChild<QWidget*>("filaPersona_" + cajero.id)->findChild<QToolButton*>("botonQuitarPersona");
    // Declined: nothing changes.
    quitar->click();
    ASSERT_TRUE(t.esperarDialogo());
    EXPECT_EQ(t.dialogo()->titulo(), "¿Quitar a Cajero?");
    EXPECT_EQ(t.textoDialogo(), "Ya no podrá entrar con su PIN. Las ventas que hizo se mantienen con su nombre.");
    // The accept button carries the danger style, since accepting takes away the person's access.
    EXPECT_EQ(t.dialogo()->findChild<QPushButton*>("botonAccion")->property("tipo").toString(), "peligro");
    ASSERT_TRUE(t.responder("botonCancelar"));
    ASSERT_TRUE(t.sinDialogo());
    t.girar();
    EXPECT_EQ(t.pos().usuarios().activos().size(), 2);
    // Looked up again after the events have run, because the earlier button may belong to a row
    // that was replaced.
    quitar = s->findChild<QWidget*>("filaPersona_" + cajero.id)->findChild<QToolButton*>("botonQuitarPersona");
    quitar->click();
    ASSERT_TRUE(t.responder("botonAccion"));
    ASSERT_TRUE(t.esperarMensaje("Cajero ya no puede entrar."));
    t.girar();
    EXPECT_EQ(t.pos().usuarios().activos().size(), 1);
    EXPECT_EQ(s->findChild<QWidget*>("filaPersona_" + cajero.id), nullptr);
    // The only one left with a demonstration PIN is gone, and so is the notice.
    EXPECT_EQ(config(t, "pin_demo_cambiado"), "si");
    EXPECT_EQ(s->avisoDemo(), nullptr);
}

}  // namespace test_configuracion
