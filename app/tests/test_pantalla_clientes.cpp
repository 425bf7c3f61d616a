// Customers screen and picker on a real till: what is stored, what is listed and what the form shows.
#include "apoyo_shell.h"
#include "db/clientes.h"
#include "errores.h"
#include "pantallas/ventas/clientes.h"
#include "pantallas/marco/marco.h"
#include "pos.h"
#include "widgets/campo_texto.h"
#include "widgets/interruptor.h"
#include "widgets/lista_larga.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace test_pantalla_clientes {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
// Brings a real shell up to a logged-in till, in the order the shell needs: state ready, trade
// chosen, users read, login, then the wait for the frame. Members are built in declaration order,
// so the folder exists before the window and outlives it.
struct Tarvo {
    Carpeta c;
    Ventana v{{1920, 1080}};
    Usuario admin, cajero;
    explicit Tarvo(bool comoAdmin = true) {
        EXPECT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, false, "Ferretería");
        // The conditional yields the variable itself, so each active user is assigned to admin or
        // cajero by role; with several of one role the last one stays.
        for (const Usuario& u : e.pos().usuarios().activos())
            (u.esAdmin() ? admin : cajero) = u;
        // Comes after the loop because admin and cajero are filled there.
        e.entrar(comoAdmin ? admin : cajero);
        EXPECT_NE(v.esperar<Marco>(), nullptr);
        prueba_widgets::asentar();
    }
    EstadoApp& e() { return v.estado(); }
    // Stores straight through the repository, signed by the administrator even when a cashier is
    // logged in, so a test can prepare customers without the form. The returned customer carries
    // the id that tests look up later.
    Cliente crear(const QString& nombre, std::optional<QString> rut = std::nullopt, bool activo = true) {
        Cliente c = RepoClientes::nuevo();
        c.nombre = nombre;
        c.rut = rut;
        c.activo = activo;
        return e().pos().clientes().guardar(c, admin);
    }
    // Gives null when the screen does not appear in time, so callers assert on it before use.
    PantallaClientes* pantalla() {
        e().irA(Seccion::clientes);
        return v.esperar<PantallaClientes>();
    }
    // The lambda reads the window when it is called; it must be declared after v, which it uses.
    prueba_widgets::Mensajes mensajes{[this] { return v.w.get(); }};
    QString mensaje() { return mensajes.texto(); }
    QStringList textos(QWidget* w) {
        QStringList r;
        // isVisibleTo ignores whether w itself is on screen but leaves out labels hidden inside
        // it, so the list is what a user would read there.
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisibleTo(w))
                r << l->text();
        return r;
    }
    // Searches the whole window, so buttons of open dialogs are found too. It polls until one
    // matches, gives null if none does in time, and keeps the last match when several share the
    // text.
    QPushButton* boton(const QString& texto) {
        QPushButton* r = nullptr;
        esperarQue([&] {
            for (QPushButton* b : v.w->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == texto)
                    r = b;
            return r != nullptr;
        });
        return r;
    }
};

// As typed (QTest cannot type letters beyond ASCII).
void escribir(QLineEdit* e, const QString& t) {
    e->setFocus();
    // With everything selected, insert replaces the old text instead of adding to it.
    e->selectAll();
    e->insert(t);
}

// Keeps the order of the list, so comparing with it also checks the sorting.
QStringList nombres(const QList<Cliente>& cs) {
    QStringList r;
    for (const Cliente& c : cs)
        r << c.nombre;
    return r;
}
}  // namespace

// The section opens for a cashier too, but the notice takes the place of the search box and the
// form, whose accessors then give null.
TEST(Clientes, CajeroSoloVeQueEsParaAdministrador) {
    Tarvo t(false);
    PantallaClientes* p = t.pantalla();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(t.textos(p).contains("Solo para administrador"));
    EXPECT_EQ(p->busqueda(), nullptr);
    EXPECT_EQ(p->editor(), nullptr);
}

TEST(Clientes, BuscarSinResultadosCrearYQuedaEditando) {
    Tarvo t;
    PantallaClientes* p = t.pantalla();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(t.textos(p).contains("Aún no hay clientes"));
    // The outer spaces are deliberate: the form must open with «Ana Pérez», trimmed.
    escribir(p->busqueda(), "  Ana Pérez ");
    EXPECT_TRUE(t.textos(p).contains("Sin resultados"));
    QPushButton* crear = p->findChild<QPushButton*>("crearClienteNuevo");
    ASSERT_NE(crear, nullptr);
    crear->click();
    ASSERT_NE(p->editor(), nullptr);
    EXPECT_EQ(p->editor()->titulo()->text(), "Nuevo cliente");
    EXPECT_EQ(p->editor()->nombre()->texto(), "Ana Pérez");
    // An unstored customer has nothing to delete or deactivate, so both controls are absent until
    // the first save.
    EXPECT_EQ(p->editor()->borrar(), nullptr);
    EXPECT_EQ(p->editor()->activo(), nullptr);
    // The form takes the focus on its own after opening; waiting for it keeps that change from
    // landing while the RUT is typed.
    ASSERT_TRUE(esperarQue([&] { return p->editor()->nombre()->entrada()->hasFocus(); }));
    // Typed without punctuation and stored as 12.345.678-5. The last digit is the check digit:
    // 8·2+7·3+6·4+5·5+4·6+3·7+2·2+1·3 = 138, 138 mod 11 = 6, and 11 − 6 = 5.
    escribir(p->editor()->rut()->entrada(), "123456785");
    QTest::keyClick(p->editor()->rut()->entrada(), Qt::Key_Return);  // Enter saves
    const QList<Cliente> guardados = t.e().pos().clientes().buscar(10);
    ASSERT_EQ(guardados.size(), 1);
    EXPECT_EQ(guardados[0].nombre, "Ana Pérez");
    EXPECT_EQ(guardados[0].rut, "12.345.678-5");
    EXPECT_EQ(t.mensaje(), "Cliente «Ana Pérez» guardado.");
    // The form stays on the stored customer, now editing it.
    ASSERT_TRUE(esperarQue([&] { return p->editor() && p->editor()->titulo()->text() == "Editar cliente"; }));
    EXPECT_NE(p->editor()->borrar(), nullptr);
    EXPECT_NE(p->editor()->activo(), nullptr);
    // Ctrl+S saves an edit; Esc closes the form.
    escribir(p->editor()->telefono()->entrada(), "+56 9 1234 5678");
    QTest::keyClick(p->editor()->telefono()->entrada(), Qt::Key_S, Qt::ControlModifier);
    // Read back from the store by id, since the form would show the typed text even if nothing had
    // been saved.
    EXPECT_EQ(t.e().pos().clientes().porId(guardados[0].id)->telefono, "+56 9 1234 5678");
    QTest::keyClick(p->editor()->nombre()->entrada(), Qt::Key_Escape);
    ASSERT_TRUE(esperarQue([&] { return p->editor() == nullptr; }));
}

// The same RUT is typed with other punctuation, 12345678-5 against the stored 12.345.678-5, so the
// clash is found only if both are compared in one form.
TEST(Clientes, RutRepetidoSeRechazaEnElFormularioSinPerderLoEscrito) {
    Tarvo t;
    t.crear("Juan Soto", "12.345.678-5");
    PantallaClientes* p = t.pantalla();
    ASSERT_NE(p, nullptr);
    p->nuevo()->click();
    ASSERT_NE(p->editor(), nullptr);
    escribir(p->editor()->nombre()->entrada(), "Otro Juan");
    escribir(p->editor()->rut()->entrada(), "12345678-5");
    p->editor()->guardar()->click();
    ASSERT_TRUE(p->editor()->rechazo().has_value());
    EXPECT_FALSE(p->editor()->rechazo()->isEmpty());
    EXPECT_EQ(p->editor()->nombre()->texto(), "Otro Juan");
    // A rejected save leaves the field as typed, not reformatted.
    EXPECT_EQ(p->editor()->rut()->texto(), "12345678-5");
    // Still one customer: the rejected one left nothing behind.
    EXPECT_EQ(t.e().pos().clientes().buscar(10).size(), 1);
    EXPECT_NE(p->editor()->findChild<Aviso*>("rechazo"), nullptr);
}

TEST(Clientes, DesactivadosSoloConElFiltroYBorrarConConfirmacion) {
    Tarvo t;
    t.crear("Bea Activa");
    // Kept for its id, which later shows that the deletion reached the store.
    const Cliente inactivo = t.crear("Carla Inactiva", std::nullopt, false);
    PantallaClientes* p = t.pantalla();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nombres(p->mostrados()), QStringList({"Bea Activa"}));
    p->filtroDesactivados()->click();
    // The filter adds the deactivated customers to the active ones; it does not replace them.
    EXPECT_EQ(nombres(p->mostrados()), QStringList({"Bea Activa", "Carla Inactiva"}));
    EXPECT_EQ(clientes_ui::subtitulo(inactivo), "Desactivado");
    // A tap on the row opens the customer.
    auto* fila = qobject_cast<FilaCliente*>(p->lista()->fila(1));
    ASSERT_NE(fila, nullptr);
    fila->click();
    ASSERT_NE(p->editor(), nullptr);
    EXPECT_EQ(p->editor()->nombre()->texto(), "Carla Inactiva");
    EXPECT_FALSE(p->editor()->activo()->valor());
    // The row is fetched again on each pass, so the check does not hold a pointer to a row the
    // list may have rebuilt.
    ASSERT_TRUE(esperarQue([&] {
        auto* f = qobject_cast<FilaCliente*>(p->lista()->fila(1));
        return f && f->seleccionado();
    }));
    // Deleting takes two clicks: this one asks, and the button labelled «Borrar» confirms.
    p->editor()->borrar()->click();
    QPushButton* borrar = t.boton("Borrar");
    ASSERT_NE(borrar, nullptr);
    borrar->click();
    ASSERT_TRUE(esperarQue([&] { return !t.e().pos().clientes().porId(inactivo.id).has_value(); }));
    EXPECT_TRUE(t.mensajes.esperar("Cliente «Carla Inactiva» borrado."));
    ASSERT_TRUE(esperarQue([&] { return p->editor() == nullptr; }));
    // The filter for deactivated customers was not switched back, so Carla is missing because she
    // was deleted, not because she is hidden.
    EXPECT_EQ(nombres(p->mostrados()), QStringList({"Bea Activa"}));
}

TEST(Clientes, InicialPorCaracterVisible) {
    struct Caso {
        QString nombre, inicial;
    };
    // The initial is a whole visible character, not one QChar. The e with U+0301 is two code
    // units, and taking the first would lose the accent; U+1F600 is a surrogate pair, and half of
    // it is not a character. Empty and blank names give «?».
    for (const Caso& c : {Caso{"ángela", "Á"}, Caso{"", "?"}, Caso{"  ", "?"},
                          Caso{QStringLiteral("e\u0301lida"), QStringLiteral("E\u0301")},
                          Caso{QStringLiteral("\U0001F600 Tienda"), QStringLiteral("\U0001F600")}})
        EXPECT_EQ(clientes_ui::inicial(c.nombre), c.inicial) << c.nombre.toStdString();
}

namespace {
// Runs the customer picker as a coroutine beside the test and keeps its answer. The coroutine
// writes through a pointer to this object, so the object must stay in place until the picker ends.
struct ConSelector {
    Tarvo& t;
    // The outer optional says whether the picker has ended, the inner one whom it chose: empty
    // means still open, and holding an empty one means cancelled.
    std::optional<std::optional<Cliente>> resultado;
    // A QPointer turns null by itself when the dialog is destroyed.
    QPointer<DialogoElegirCliente> dialogo;
    explicit ConSelector(Tarvo& tarvo) : t(tarvo) {
        errores::lanzar(correr(this));
        esperarQue([&] {
            dialogo = t.v.w->findChild<DialogoElegirCliente*>();
            return dialogo != nullptr;
        });
    }
    // Static with a pointer parameter: the coroutine frame keeps its own copy of the pointer
    // across the suspension.
    static QCoro::Task<void> correr(ConSelector* s) {
        QCoro::Task<std::optional<Cliente>> tarea = DialogoElegirCliente::elegir(s->t.v.w.get(), s->t.e());
        s->resultado = co_await tarea;
    }
    bool termino() { return esperarQue([&] { return resultado.has_value(); }); }
};
}  // namespace

TEST(Clientes, SelectorEnterEligeSoloConUnResultado) {
    Tarvo t;
    const Cliente uno = t.crear("Pedro Rojas", "12.345.678-5");
    t.crear("Pedro Díaz", "11.111.111-1");
    t.crear("Nadie Activo", "22.222.222-2", false);
    ConSelector s(t);
    ASSERT_NE(s.dialogo, nullptr);
    EXPECT_EQ(s.dialogo->titulo(), "Cliente de la venta");
    // Sorted by name rather than by creation, and without the inactive customer.
    EXPECT_EQ(nombres(s.dialogo->mostrados()), QStringList({"Pedro Díaz", "Pedro Rojas"}));
    ASSERT_TRUE(esperarQue([&] { return s.dialogo->busqueda()->hasFocus(); }));
    QTest::keyClicks(s.dialogo->busqueda(), "pedro");
    QTest::keyClick(s.dialogo->busqueda(), Qt::Key_Return);  // two matches: nothing
    // A choice would arrive through the coroutine some time after the key, so time must pass
    // before an empty result means anything.
    prueba_widgets::ventanaSinCambios(200);
    EXPECT_FALSE(s.resultado.has_value());
    EXPECT_TRUE(s.dialogo->isVisible());
    // Inactive customers never appear.
    escribir(s.dialogo->busqueda(), "22.222.222");
    // The text is the start of the inactive customer's RUT, so an empty list comes from the state
    // and not from a poor match.
    EXPECT_TRUE(s.dialogo->mostrados().isEmpty());
    EXPECT_TRUE(t.textos(s.dialogo).contains("No hay clientes con «22.222.222»"));
    // The full RUT leaves one match, which is what lets Enter choose.
    escribir(s.dialogo->busqueda(), "12.345.678-5");
    QTest::keyClick(s.dialogo->busqueda(), Qt::Key_Return);
    ASSERT_TRUE(s.termino());
    ASSERT_TRUE(s.resultado->has_value());
    EXPECT_EQ((*s.resultado)->id, uno.id);
}

TEST(Clientes, SelectorDeCajeroSinClientesSoloCancela) {
    Tarvo t(false);
    ConSelector s(t);
    ASSERT_NE(s.dialogo, nullptr);
    // A cashier gets no create button; the text read below sends them to an administrator instead.
    EXPECT_EQ(s.dialogo->crear(), nullptr);
    const QStringList textos = t.textos(s.dialogo);
    EXPECT_TRUE(textos.contains("Aún no hay clientes"));
    EXPECT_TRUE(textos.contains("Pide a un administrador que lo agregue en Clientes. La venta se puede cobrar igual, "
                                "sin cliente."));
    s.dialogo->cancelar()->click();
    ASSERT_TRUE(s.termino());
    // The picker has ended but holds no customer, which is how a cancelled choice differs from an
    // open one.
    EXPECT_FALSE(s.resultado->has_value());
}

TEST(Clientes, SelectorDeAdministradorCreaYDevuelveElNuevo) {
    Tarvo t;
    ConSelector s(t);
    ASSERT_NE(s.dialogo, nullptr);
    // The search text is carried into the form as the new customer's name.
    escribir(s.dialogo->busqueda(), "Rosa Muñoz");
    ASSERT_NE(s.dialogo->crear(), nullptr);
    s.dialogo->crear()->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo->dialogoCrear() != nullptr; }));
    auto* editor = s.dialogo->dialogoCrear()->findChild<EditorCliente*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nombre()->texto(), "Rosa Muñoz");
    EXPECT_EQ(editor->borrar(), nullptr);
    // Cancel goes back to the list.
    editor->cancelar()->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo->dialogoCrear() == nullptr; }));
    EXPECT_FALSE(s.resultado.has_value());
    s.dialogo->crear()->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo->dialogoCrear() != nullptr; }));
    // Looked up again because the earlier editor belonged to the dialog that was just closed.
    editor = s.dialogo->dialogoCrear()->findChild<EditorCliente*>();
    ASSERT_NE(editor, nullptr);
    // Read just before saving, so the increase checked at the end comes from the save and not from
    // the steps before it.
    const int revision = t.e().revision();
    // One save stores the customer, closes the form and ends the picker with that customer as its
    // answer.
    editor->guardar()->click();
    ASSERT_TRUE(s.termino());
    ASSERT_TRUE(s.resultado->has_value());
    EXPECT_EQ((*s.resultado)->nombre, "Rosa Muñoz");
    EXPECT_TRUE(t.e().pos().clientes().porId((*s.resultado)->id).has_value());
    EXPECT_GT(t.e().revision(), revision);
}

}  // namespace test_pantalla_clientes
