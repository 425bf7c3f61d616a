// The backup panel: its status notice, saving a copy elsewhere, and restoring one from a pen drive after
// checking it and asking, with the till's own data set against the copy's.
#include "apoyo_pantallas.h"
#include "carrito.h"
#include "pantallas/configuracion/titulo_panel.h"
#include "pantallas/configuracion/dialogo_elegir_copia.h"
#include "pantallas/configuracion/respaldo.h"
#include "plataforma/complementos.h"
#include "plataforma/selector_archivos.h"

#include <QFile>

namespace test_configuracion_respaldo {

using namespace prueba_pantallas;
using prueba_widgets::esperarQue;

namespace {
// Answers at once with the path the test has put in respuesta, without opening a window. An empty
// optional stands for a person who cancels.
class SelectorFijo : public plataforma::SelectorArchivos {
public:
    std::optional<QString> respuesta;
    // A copy: GCC 12 would move out of a member named in co_return.
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo) override {
        co_return std::optional<QString>(respuesta);
    }
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo) override {
        // Copied for the same reason as in guardar. The answer survives the call, so a test can
        // press the browse button twice and get the same file.
        co_return std::optional<QString>(respuesta);
    }
};

// Keeps the examined copy's database at hand, to see that a copy not restored is closed.
class RespaldosVigilados : public RespaldosDisco {
public:
    using RespaldosDisco::RespaldosDisco;
    // Sharing ownership keeps the object alive after the panel has let go of it, so the test can
    // still call it and tell a closed database from a destroyed one.
    std::shared_ptr<Pos> revisada;
    QCoro::Task<CopiaRevisada> revisar(QString ruta) override {
        auto tarea = RespaldosDisco::revisar(ruta);
        CopiaRevisada c = co_await tarea;
        revisada = c.pos;
        co_return c;
    }
};

// A store whose status the test sets.
class RespaldosFijos : public Respaldos {
public:
    // Only this list and the error below decide what the panel shows. The remaining operations
    // finish at once with empty results, since the notice test never starts them.
    std::vector<CopiaRespaldo> lista;
    std::optional<QString> error;
    QCoro::Task<void> automatica(Pos&) override { co_return; }
    std::vector<CopiaRespaldo> copias() override { return lista; }
    QCoro::Task<std::optional<QString>> guardarEnOtroLugar() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> elegirArchivo() override { co_return std::nullopt; }
    QCoro::Task<CopiaRevisada> revisar(QString) override { co_return CopiaRevisada{}; }
    QCoro::Task<void> recuperar(CopiaRevisada) override { co_return; }
    std::optional<QString> ultimoError() const override { return error; }
};

// Saves through the repository, with no screen involved. The tests use it only to give each till a
// known number of products.
void agregarProducto(Pos& pos, const Usuario& u, const QString& sku) {
    Producto p;
    p.id = carrito::nuevoId();
    p.sku = sku;
    p.nombre = "Producto " + sku;
    p.precio = 1000;
    pos.productos().guardar(p, u);
}

// Another till's file with one product and no sale.
QString copiaDeOtraTarvo(const QString& ruta) {
    // Opening a path with no file gives a new till. The starting people are loaded next, because
    // renaming the shop and saving a product both need an administrator to sign them.
    auto pos = Pos::abrir(ruta);
    pos->cargarDemoSiVacia();
    Usuario admin;
    for (const Usuario& u : pos->usuarios().activos())
        if (u.esAdmin())
            admin = u;
    pos->cambiarNombreTienda("Bazar Lucía", admin);
    agregarProducto(*pos, admin, "C1");
    // Closed before the path is returned, so the file is at rest when the panel opens it as a
    // copy.
    pos->cerrar();
    return ruta;
}

// Registers the fixed selector for the life of the object and takes it out again even when an
// ASSERT leaves the test early. The tests declare it before the Tarvo, so it is destroyed after it
// and the till never outlives its selector.
struct ConSelector {
    std::shared_ptr<SelectorFijo> selector = std::make_shared<SelectorFijo>();
    ConSelector() { plataforma::registrarSelectorArchivos(selector); }
    ~ConSelector() { plataforma::registrarSelectorArchivos(nullptr); }
};

SeccionRespaldo* panel(Tarvo& t, Respaldos& r) {
    return t.poner(new SeccionRespaldo(t.e(), r, new Titulo("Respaldo", "descripción")));
}
}  // namespace

// Walks the notice through its states: no copies, a copy in the list, a failure, and the failure
// cleared.
TEST(ConfiguracionRespaldo, AvisoSegunLasCopias) {
    Tarvo t(false);
    t.entrar(true);
    RespaldosFijos r;
    auto* s = panel(t, r);
    EXPECT_EQ(s->aviso()->tipo(), TipoAviso::info);
    EXPECT_EQ(s->aviso()->texto(),
              "Todavía no hay copias. La primera se guarda sola cuando la tarvo tenga productos.");
    // Changing the list tells nobody, as it is a plain member. The panel reads it again because of
    // the avisarCambio that follows, and the result is checked once the events have run.
    r.lista = {{"/x/tarvo_2025-01-05_abcd.db", QDateTime(QDate(2025, 1, 5), QTime(14, 3))}};
    t.e().avisarCambio();
    t.girar();
    EXPECT_EQ(s->aviso()->tipo(), TipoAviso::ok);
    // Only the beginning is compared, because the folder shown after it is not fixed by the test.
    // The date goes through the same formatting function as the panel.
    EXPECT_TRUE(s->aviso()->texto().startsWith("Última copia automática: " + comunes::fechaCopia(r.lista[0].fecha) +
                                               ".\nQueda en: "));
    // A failed automatic copy wins over the list until one succeeds.
    r.error = "No hay espacio en el disco.";
    t.e().avisarCambio();
    t.girar();
    EXPECT_EQ(s->aviso()->tipo(), TipoAviso::error);
    EXPECT_EQ(s->aviso()->texto(), "La última copia automática falló. No hay espacio en el disco.");
    // The copy is still in the list, so clearing the error is enough to bring the good status
    // back.
    r.error.reset();
    t.e().avisarCambio();
    t.girar();
    EXPECT_EQ(s->aviso()->tipo(), TipoAviso::ok);
}

TEST(ConfiguracionRespaldo, GuardarUnaCopiaYSoloAdministradores) {
    ConSelector sel;
    Tarvo t;
    t.entrar(true);
    auto* s = panel(t, *t.respaldos);
    EXPECT_EQ(s->aviso()->texto(), "Todavía no hay copias. La primera se guarda sola cuando la tarvo tenga productos.");
    const QString destino = t.dir.filePath("pendrive/copia.db");
    // The fixed selector only names a path, so the folder has to be made for the copy to be
    // written.
    QDir().mkpath(t.dir.filePath("pendrive"));
    sel.selector->respuesta = destino;
    s->botonGuardar()->click();
    ASSERT_TRUE(t.esperarMensaje("Copia guardada en: " + destino));
    EXPECT_TRUE(QFile::exists(destino));
    // The message can show before the operation has ended. While the panel is busy its buttons are
    // off, and click() on a disabled button does nothing, so the next press has to wait.
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado(); }));
    // Cancelled: nothing shown.
    sel.selector->respuesta.reset();
    // Puts a known message on screen first. Finding it unchanged afterwards shows that cancelling
    // announced neither a success nor an error.
    AreaMensajes::de(t.ventana.get())->mostrar("antes", false);
    s->botonGuardar()->click();
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado(); }));
    t.girar();
    EXPECT_EQ(t.mensaje(), "antes");
    // The person changed meanwhile: a cashier's press is refused and nothing is written.
    t.entrar(false);
    // The earlier copy is removed so that a file found at the end could only come from the
    // cashier's press.
    QFile::remove(destino);
    sel.selector->respuesta = destino;
    s->botonGuardar()->click();
    ASSERT_TRUE(t.esperarMensaje("Solo un administrador puede cambiar la configuración."));
    EXPECT_FALSE(QFile::exists(destino));
}

// Goes through the whole restore twice with the same file, first declined and then accepted, to
// show that examining a copy changes nothing until the person agrees.
TEST(ConfiguracionRespaldo, RecuperarDesdeUnPendrive) {
    ConSelector sel;
    Tarvo t(true, {1366, 768}, [](QString base, QString carpeta) {
        return std::make_unique<RespaldosVigilados>(base, carpeta);
    });
    // The cast is valid because the function given to the Tarvo above builds exactly this type.
    auto& vigilados = static_cast<RespaldosVigilados&>(*t.respaldos);
    t.entrar(true);
    // Two products here against one in the copy, so the counts tell the two tills apart, both in
    // the question and after the restore.
    agregarProducto(t.pos(), t.usuario(true), "A1");
    agregarProducto(t.pos(), t.usuario(true), "A2");
    const QString ruta = copiaDeOtraTarvo(t.dir.filePath("otra.db"));
    bool reiniciada = false;
    // Replaces the restart with one that only raises a flag, so the test can check that it was
    // asked for while keeping the same state object.
    t.e().reiniciar = [&reiniciada]() -> QCoro::Task<void> {
        reiniciada = true;
        co_return;
    };
    auto* s = panel(t, vigilados);

    // The folder is empty: the dialog says so above the browse button.
    s->botonRecuperar()->click();
    auto* d = qobject_cast<DialogoElegirCopia*>(t.esperarDialogo());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Recuperar una copia");
    EXPECT_EQ(d->findChild<QLabel*>("textoSinCopias")->text(),
              "No hay copias en este computador. Si tienes una en un pendrive, conéctalo.");
    EXPECT_TRUE(d->filas().isEmpty());
    // While it runs, both buttons are off.
    EXPECT_FALSE(s->botonGuardar()->isEnabled());
    EXPECT_FALSE(s->botonRecuperar()->isEnabled());
    sel.selector->respuesta = ruta;
    d->botonBuscar()->click();
    // Waits for the title and not just for a dialog, because the one for choosing a copy may still
    // be on screen while the file is examined.
    ASSERT_TRUE(esperarQue([&] {
        Dialogo* x = t.dialogo();
        return x && x->titulo() == "¿Recuperar esta copia?";
    }));
    EXPECT_EQ(t.textoDialogo(),
              "La copia es de «Bazar Lucía»: 1 producto y 0 ventas.\n\nReemplaza todo lo que tiene esta tarvo ahora: "
              "2 productos y 0 ventas. También vuelven los PIN que había en la copia.\n\nLo de ahora no se borra: queda "
              "guardado aparte en este computador.");
    EXPECT_EQ(t.dialogo()->findChild<QPushButton*>("botonAccion")->property("tipo").toString(), "peligro");
    // Declined: the live till stays open with its engine, and the examined copy is closed.
    ASSERT_TRUE(t.responder("botonCancelar"));
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado(); }));
    EXPECT_EQ(t.pos().productos().contar(), 2);
    EXPECT_FALSE(t.e().motor().enPausa());
    ASSERT_NE(vigilados.revisada, nullptr);
    // A closed Pos throws ErrorEstado when used. The null check before it makes sure that a copy
    // was really examined.
    EXPECT_THROW(vigilados.revisada->productos().contar(), ErrorEstado);
    EXPECT_FALSE(reiniciada);

    // Accepted: the copy takes the live file's place and the state restarts.
    s->botonRecuperar()->click();
    ASSERT_NE(t.esperarDialogo(), nullptr);
    qobject_cast<DialogoElegirCopia*>(t.dialogo())->botonBuscar()->click();
    ASSERT_TRUE(esperarQue([&] {
        Dialogo* x = t.dialogo();
        return x && x->titulo() == "¿Recuperar esta copia?";
    }));
    ASSERT_TRUE(t.responder("botonAccion"));
    ASSERT_TRUE(t.esperarMensaje("Copia recuperada. Entra con tu PIN."));
    EXPECT_TRUE(reiniciada);
    // Opened afresh from the live file's path instead of read through the running till, so what is
    // checked is the file the restore left on disk.
    auto restaurada = Pos::abrir(t.dir.filePath("tarvo.db"));
    // One product instead of two: the copy replaced the data and was not merged with it.
    EXPECT_EQ(restaurada->productos().contar(), 1);
    EXPECT_EQ(restaurada->base().leerConfig("nombre_tienda"), "Bazar Lucía");
    restaurada->cerrar();
}

// A rejected file must leave the till as it was: database open, engine running and the panel ready
// for another try.
TEST(ConfiguracionRespaldo, UnArchivoQueNoEsCopiaSeRechazaSinDetenerNada) {
    ConSelector sel;
    Tarvo t;
    t.entrar(true);
    const QString ruta = t.dir.filePath("foto.db");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name ends in .db like a real copy, so only the contents can give it away.
    f.write(QByteArray(4096, 'x'));
    f.close();
    sel.selector->respuesta = ruta;
    auto* s = panel(t, *t.respaldos);
    s->botonRecuperar()->click();
    ASSERT_NE(t.esperarDialogo(), nullptr);
    qobject_cast<DialogoElegirCopia*>(t.dialogo())->botonBuscar()->click();
    ASSERT_TRUE(t.esperarMensaje("Ese archivo está dañado o no es una copia de la tarvo. Elige otro."));
    EXPECT_TRUE(t.mensajeEsError());
    ASSERT_TRUE(esperarQue([&] { return !s->ocupado(); }));
    // The failure has to release the panel as a success does, or the person could not choose
    // another file.
    EXPECT_TRUE(s->botonRecuperar()->isEnabled());
    EXPECT_EQ(t.pos().productos().contar(), 0);
    EXPECT_FALSE(t.e().motor().enPausa());
}

}  // namespace test_configuracion_respaldo
