// The unit chooser, the unit dialog and the units dialog: hidden and unknown units, creation and correction,
// the sold-in-parts switch proposed from the name, the texts that depend on the use, and the refusals.
#include "apoyo_inventario.h"
#include "apoyo_teclado.h"
#include "db/sqlite.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/interruptor.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace test_campo_unidad {

using prueba_inventario::Banco;

namespace {
// Reads the rows in list order with the final creation row included, so comparing with a whole
// list catches a wrong order, a missing unit and one too many alike.
QStringList entradas(QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// A window with one unit field in it, which records what the field reports. The callback captures
// this, so an object of this type must stay where it was built: a copy or a move would leave the
// callback writing into the old one.
struct ConCampo {
    Banco b;
    CampoUnidad* campo;
    // The units handed over through alCambiar, in order. It stays empty while no choice has been
    // completed, which is how a test sees that a cancelled dialog changed nothing.
    QList<Unidad> recibidas;
    explicit ConCampo(const Unidad& u = Unidad()) {
        campo = new CampoUnidad(*b.estado, u, "Unidad de medida", b.ventana.get());
        campo->alCambiar = [this](const Unidad& x) { recibidas << x; };
        campo->setGeometry(20, 20, 420, 90);
        campo->show();
    }
};

// Replaces the whole text: insert() overwrites the selection and leaves the cursor at the end, so
// keys typed afterwards are appended.
void escribir(CampoTexto* campo, const QString& texto) {
    campo->entrada()->selectAll();
    campo->entrada()->insert(texto);
}

// Names the row's tool buttons by their tooltips. The switch of a row is not a QToolButton as far
// as the expected lists go, so it has to be checked separately.
QStringList botones(QWidget* fila) {
    QStringList r;
    for (auto* b : fila->findChildren<QToolButton*>())
        r << b->toolTip();
    return r;
}
}  // namespace

TEST(CampoUnidad, UnaUnidadOcultaSigueElegidaYLaListaOfreceSoloLasVisibles) {
    Banco base;
    // Two units get hidden here, Litro and Tarvo. Litro is the field's current unit and keeps its
    // row; Tarvo is not, and drops out of the list.
    const Unidad litro = base.pos().productos().crearUnidad("Litro", true, base.admin());
    base.pos().productos().mostrarUnidad(litro, false, base.admin());
    base.pos().productos().mostrarUnidad(Unidad::tarvo(), false, base.admin());
    auto* campo = new CampoUnidad(*base.estado, litro, "Unidad de medida", base.ventana.get());
    campo->show();
    EXPECT_EQ(entradas(campo->desplegable()),
              (QStringList{"Unidad (un)", "Metro (m)", "Kilo (kg)", "Litro", "Crear unidad nueva…"}));
    EXPECT_EQ(campo->desplegable()->currentText(), "Litro");
    // The creation row is told from the units by its data, "__crear__", where a unit's row carries
    // its code. It is the last one, so the other tests reach it with count() - 1.
    EXPECT_EQ(campo->desplegable()->itemData(campo->desplegable()->count() - 1).toString(), "__crear__");
    // A custom current unit has the pencil; a built-in one has none.
    EXPECT_TRUE(campo->lapiz()->isVisible());
    EXPECT_EQ(campo->lapiz()->toolTip(), "Corregir nombre de la unidad");
    // Changing the current unit also changes the rows: once Kilo is chosen nothing keeps the
    // hidden Litro in the list, which goes from five rows to four.
    campo->ponerUnidad(Unidad::kilo());
    EXPECT_FALSE(campo->lapiz()->isVisible());
    EXPECT_EQ(entradas(campo->desplegable()),
              (QStringList{"Unidad (un)", "Metro (m)", "Kilo (kg)", "Crear unidad nueva…"}));
}

TEST(CampoUnidad, CrearYCancelarNoCambiaNadaYCrearEligeLaNueva) {
    ConCampo t(Unidad::kilo());
    // The choice stays pending while its dialog is open. The dialog therefore has to be fetched
    // and answered first, and the task waited for afterwards; waiting here would block with nobody
    // to press a button.
    auto tarea = t.campo->elegir(t.campo->desplegable()->count() - 1);
    auto* d = t.b.dialogo<DialogoUnidad>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Crear unidad nueva");
    // findChild returns the first button it meets, so this relies on the cancel button coming
    // before the save button in the dialog.
    d->findChild<QPushButton*>()->click();  // "Cancelar"
    pruebas::esperar(std::move(tarea));
    EXPECT_TRUE(t.recibidas.isEmpty());
    // The creation row must not remain selected after a cancel; the field goes back to the unit it
    // had.
    EXPECT_EQ(t.campo->desplegable()->currentText(), "Kilo (kg)");
    EXPECT_EQ(t.campo->version(), 1);

    auto tarea2 = t.campo->elegir(t.campo->desplegable()->count() - 1);
    d = t.b.dialogo<DialogoUnidad>();
    ASSERT_NE(d, nullptr);
    escribir(d->campo(), "Saco");
    // Return in the name field saves, with no need to press the button.
    QTest::keyClick(d->campo()->entrada(), Qt::Key_Return);
    pruebas::esperar(std::move(tarea2));
    ASSERT_EQ(t.recibidas.size(), 1);
    // The code holds the name itself, after a 0 that goes with a unit sold whole. "Saco" is not a
    // measure word, so the switch stayed off.
    EXPECT_EQ(t.recibidas[0].codigo, "otra:0:Saco");
    EXPECT_EQ(t.campo->desplegable()->currentText(), "Saco");
    EXPECT_TRUE(t.campo->lapiz()->isVisible());

    // Choosing a listed unit hands it over as well.
    pruebas::esperar(t.campo->elegir(t.campo->desplegable()->findData("metro")));
    // Two in total: one for the created unit and one for Metro, none for the cancelled attempt.
    ASSERT_EQ(t.recibidas.size(), 2);
    EXPECT_EQ(t.recibidas[1], Unidad::metro());
}

TEST(CampoUnidad, ElNombreProponeSeVendeEnPartesHastaQueSeToqueElInterruptor) {
    Banco b;
    // Passing no unit puts the dialog in creation mode; a unit in that place means correction. It
    // is driven here without being opened, since its fields and guardar() can be called directly.
    DialogoUnidad d(b.ventana.get(), b.pos(), b.admin(), std::nullopt);
    EXPECT_FALSE(d.decimales());
    escribir(d.campo(), "Litro");
    EXPECT_TRUE(d.decimales());
    EXPECT_TRUE(d.filaDecimales()->interruptor()->isChecked());
    // From this click on the user's answer counts and the name stops proposing. Without that rule
    // the next letter typed could turn the switch on again behind the user's back.
    QTest::mouseClick(d.filaDecimales()->interruptor(), Qt::LeftButton);
    EXPECT_FALSE(d.decimales());
    // Typed at the end of "Litro", this changes the name once more, which is what would set off a
    // new proposal.
    QTest::keyClicks(d.campo()->entrada(), "s");
    EXPECT_EQ(d.campo()->texto(), "Litros");
    EXPECT_FALSE(d.decimales());
    EXPECT_FALSE(d.filaDecimales()->interruptor()->isChecked());
    d.guardar();
    // The 0 in the code shows that the value saved is the one set by hand, not the one proposed
    // for the name.
    EXPECT_EQ(b.pos().productos().buscarUnidad("Litros")->codigo, "otra:0:Litros");
}

// The name takes 30 letters as a person sees them: thirty emoji fit, one more letter is refused by the field.
TEST(CampoUnidad, ElNombreCuentaLasLetrasComoSeVen) {
    Banco b;
    DialogoUnidad d(b.ventana.get(), b.pos(), b.admin(), std::nullopt);
    QString cajas;
    // Each box is one letter to the eye but two UTF-16 units, so the name has a size() of 60. A
    // limit counted with size() would stop it at fifteen boxes.
    for (int i = 0; i < 30; ++i)
        cajas += QString::fromUtf8("\U0001F4E6");
    escribir(d.campo(), cajas);
    // This would be letter 31, so the text has to stay exactly as it was.
    QTest::keyClicks(d.campo()->entrada(), "x");
    EXPECT_EQ(d.campo()->texto(), cajas);
    // The counter is looked for among the texts of all the field's labels, so the test does not
    // depend on which label shows it.
    QStringList contadores;
    for (auto* l : d.campo()->findChildren<QLabel*>())
        contadores << l->text();
    EXPECT_TRUE(contadores.contains("30/30")) << contadores.join(" | ").toStdString();
    d.guardar();
    EXPECT_TRUE(b.pos().productos().buscarUnidad(cajas));
}

// Thirty flags are thirty letters, but a product could not store their code: the dialog says so under the
// name and creates nothing (a unit that no product could use was created before, and the save failed later).
TEST(CampoUnidad, UnNombreQueNoSePuedeGuardarSeExplicaEnElDialogo) {
    Banco b;
    QString banderas;
    // A flag is two regional indicator characters of two UTF-16 units each: 4 units per flag, 120
    // for the thirty, twice what the thirty boxes of the previous test take.
    for (int i = 0; i < 30; ++i)
        banderas += QString::fromUtf8("\U0001F1E8\U0001F1F1");
    auto t = DialogoUnidad::abrir(b.ventana.get(), b.pos(), b.admin(), std::nullopt);
    auto* d = b.dialogo<DialogoUnidad>();
    ASSERT_NE(d, nullptr);
    // The field counts thirty letters and accepts the paste whole, so the refusal can come only
    // when saving.
    prueba_teclado::pegar(d->campo()->entrada(), banderas);
    EXPECT_EQ(d->campo()->texto(), banderas);
    // The dialog stays open after the refused save, with the name still in the field to be
    // shortened; the error is read from that same field.
    prueba_teclado::tecla(d->campo()->entrada(), Qt::Key_Return);
    EXPECT_EQ(d->campo()->error(), "Ese nombre no se puede guardar: las banderas y los emoji con tono de piel ocupan "
                                   "más que una letra. Acórtalo o usa menos emoji.");
    EXPECT_FALSE(b.pos().productos().buscarUnidad(banderas));
    // Closing with 0 is giving up, and the task then yields no unit. It has to come before the
    // wait, because the task ends with the dialog.
    d->cerrar(0);
    EXPECT_EQ(pruebas::esperar(std::move(t)), std::nullopt);
}

TEST(CampoUnidad, CorregirNoProponeDesdeElNombreYCambiaLosProductos) {
    Banco b;
    const Unidad caja = b.pos().productos().crearUnidad("Caja", false, b.admin());
    // One product uses the unit, so the correction has something to carry along and the line about
    // its use takes the singular form.
    b.producto("Fósforos", "Hogar", caja);
    auto t = DialogoUnidad::abrir(b.ventana.get(), b.pos(), b.admin(), caja);
    auto* d = b.dialogo<DialogoUnidad>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Corregir «Caja»");
    EXPECT_EQ(d->lineaUso(), "Se cambia también en el producto que la usa. No se borra nada.");
    escribir(d->campo(), "Litro");  // a measure word, but a correction keeps the switch as it was
    EXPECT_FALSE(d->decimales());
    escribir(d->campo(), "Cajita");
    QTest::mouseClick(d->findChild<BotonPrincipal*>("botonGuardarUnidad"), Qt::LeftButton);
    // The task gives back the corrected unit, not the one passed in. As the name is part of the
    // code, the rename turns otra:0:Caja into otra:0:Cajita.
    const std::optional<Unidad> r = pruebas::esperar(std::move(t));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codigo, "otra:0:Cajita");
    // The product is read again after the rename: it must hold the new code, or it would be left
    // pointing to a unit that no longer exists under that name.
    EXPECT_EQ(b.pos().productos().buscar(5, "Fósforos").at(0).unidad, *r);
}

TEST(CampoUnidad, LineaDeUsoSegunLosProductos) {
    Banco b;
    const Unidad saco = b.pos().productos().crearUnidad("Saco", false, b.admin());
    const Unidad rollo = b.pos().productos().crearUnidad("Rollo", false, b.admin());
    b.producto("Cemento", "Construcción", saco);
    // 1500 rows written straight into the table: only the count matters here.
    Sentencia(b.pos().base().db(),
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
              "INSERT INTO productos (id, sku, nombre, categoria, unidad, precio, busqueda, creado_ms, "
              "actualizado_ms) SELECT 'm' || i, 'M' || i, 'Malla ' || i, 'Construcción', ?, 1000, 'malla', 0, 0 "
              "FROM n")
        .args(rollo.codigo)
        .ejecutar();
    const Unidad vacia = b.pos().productos().crearUnidad("Bidón", false, b.admin());
    // The three wordings: no product, one, and several. The 1500 rows also check that the number
    // is written with its thousands dot, 1.500.
    const struct {
        Unidad unidad;
        QString linea;
    } casos[] = {
        {vacia, "Ningún producto la usa todavía."},
        {saco, "Se cambia también en el producto que la usa. No se borra nada."},
        {rollo, "Se cambia también en los 1.500 productos que la usan. No se borra nada."},
    };
    for (const auto& caso : casos) {
        DialogoUnidad d(b.ventana.get(), b.pos(), b.admin(), caso.unidad);
        EXPECT_EQ(d.lineaUso(), caso.linea) << caso.unidad.nombre.toStdString();
    }
    DialogoUnidades lista(b.ventana.get(), b.pos(), b.admin());
    // The list of units shows the same count in its own words, so both texts have to agree on
    // 1.500.
    EXPECT_EQ(lista.fila(rollo.codigo)->findChild<QLabel*>("subtituloUnidad")->text(),
              "1.500 productos · solo enteros");
}

TEST(DialogoUnidades, FilasConSusUsosYAcciones) {
    Banco b;
    const Unidad saco = b.pos().productos().crearUnidad("Saco", false, b.admin());
    const Unidad bidon = b.pos().productos().crearUnidad("Bidón", true, b.admin());
    b.producto("Cemento", "Construcción", saco);
    b.pos().productos().mostrarUnidad(bidon, false, b.admin());
    DialogoUnidades d(b.ventana.get(), b.pos(), b.admin());
    d.open();
    // What a row offers depends on the unit. Bidón has no products and can be removed; Saco is
    // used by one, so it can be renamed but not removed; the four built-in units have neither
    // button, even without products.
    const struct {
        QString codigo, titulo, subtitulo;
        QStringList botones;
        double opacidad;
    } casos[] = {
        {bidon.codigo, "Bidón", "Sin productos · se vende en partes · oculta",
         {"Cambiar nombre", "Quitar unidad"}, 0.55},
        {saco.codigo, "Saco", "1 producto · solo enteros", {"Cambiar nombre"}, 1.0},
        {"unidad", "Unidad (un)", "Sin productos · solo enteros", {}, 1.0},
        {"tarvo", "Tarvo (tr)", "Sin productos · solo enteros", {}, 1.0},
        {"metro", "Metro (m)", "Sin productos · se vende en partes", {}, 1.0},
        {"kilo", "Kilo (kg)", "Sin productos · se vende en partes", {}, 1.0},
    };
    QStringList orden;
    // The rows are found by their object name, "filaUnidad:" followed by the code. The prefix has
    // 11 characters, so mid(11) leaves the code alone.
    for (QWidget* w : d.findChildren<QWidget*>())
        if (w->objectName().startsWith("filaUnidad:"))
            orden << w->objectName().mid(11);
    // Custom units come before the built-in ones, and Bidón before Saco although it was created
    // later.
    EXPECT_EQ(orden, (QStringList{bidon.codigo, saco.codigo, "unidad", "tarvo", "metro", "kilo"}));
    for (const auto& caso : casos) {
        QWidget* fila = d.fila(caso.codigo);
        // Stops the test before the lines below use a row that was not found.
        ASSERT_NE(fila, nullptr) << caso.codigo.toStdString();
        EXPECT_EQ(fila->findChild<QLabel*>("tituloUnidad")->text(), caso.titulo);
        EXPECT_EQ(fila->findChild<QLabel*>("subtituloUnidad")->text(), caso.subtitulo);
        EXPECT_EQ(botones(fila), caso.botones) << caso.codigo.toStdString();
        // A row may carry no effect at all; the cast then gives null and the row counts as fully
        // opaque.
        auto* efecto = qobject_cast<QGraphicsOpacityEffect*>(fila->graphicsEffect());
        EXPECT_DOUBLE_EQ(efecto ? efecto->opacity() : 1.0, caso.opacidad);
        auto* sw = fila->findChild<Interruptor*>();
        // The opacity column doubles as the visibility: 1.0 stands for an offered unit with its
        // switch on, 0.55 for a hidden one with its switch off. The tooltip names what a click
        // would do, not the present state.
        EXPECT_EQ(sw->isChecked(), caso.opacidad == 1.0);
        EXPECT_EQ(sw->toolTip(), caso.opacidad == 1.0 ? "Ocultar al elegir unidad" : "Mostrar al elegir unidad");
    }
}

TEST(DialogoUnidades, AccionesDejanSuLineaDeEstado) {
    Banco b;
    const Unidad saco = b.pos().productos().crearUnidad("Saco", false, b.admin());
    // This task lasts as long as the dialog, so it is kept through the whole test and waited for
    // at the end, once the dialog has been closed.
    auto abierto = DialogoUnidades::abrir(b.ventana.get(), b.pos(), b.admin());
    auto* d = b.dialogo<DialogoUnidades>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lineaEstado(), "");

    // The row is looked up by code for each click, so the test holds no row pointer across a
    // change of the list.
    d->fila(saco.codigo)->findChild<Interruptor*>()->click();
    EXPECT_EQ(d->lineaEstado(), "«Saco» quedó oculta.");
    EXPECT_TRUE(b.pos().productos().unidadesOcultas().contains(saco.codigo));
    d->fila(saco.codigo)->findChild<Interruptor*>()->click();
    EXPECT_EQ(d->lineaEstado(), "«Saco» se ofrece al elegir.");

    // Creating from the dialog.
    auto crear = d->crear();
    auto* nueva = b.dialogo<DialogoUnidad>();
    ASSERT_NE(nueva, nullptr);
    escribir(nueva->campo(), "Docena");
    QTest::keyClick(nueva->campo()->entrada(), Qt::Key_Return);
    pruebas::esperar(std::move(crear));
    EXPECT_EQ(d->lineaEstado(), "Unidad «Docena» creada.");
    // The new row is there as soon as the task ends, without opening the dialog again.
    ASSERT_NE(d->fila("otra:0:Docena"), nullptr);

    // Correcting with the pencil.
    auto corregir = d->corregir(saco);
    auto* c = b.dialogo<DialogoUnidad>();
    ASSERT_NE(c, nullptr);
    escribir(c->campo(), "Sacos");
    QTest::keyClick(c->campo()->entrada(), Qt::Key_Return);
    pruebas::esperar(std::move(corregir));
    EXPECT_EQ(d->lineaEstado(), "Unidad «Sacos» guardada.");

    // Removing asks first; declining leaves everything as it was.
    const Unidad docena = *b.pos().productos().buscarUnidad("Docena");
    // Docena has no products, which is the case where a unit can be removed.
    auto quitar = d->quitar(docena);
    Dialogo* pregunta = b.dialogo<Dialogo>();
    ASSERT_NE(pregunta, nullptr);
    // The question is looked up by the general type Dialogo, so its title confirms that the right
    // dialog was found.
    EXPECT_EQ(pregunta->titulo(), "¿Quitar «Docena»?");
    pregunta->cerrar(0);
    pruebas::esperar(std::move(quitar));
    // Declining writes no line of its own: the one from the previous action remains.
    EXPECT_EQ(d->lineaEstado(), "Unidad «Sacos» guardada.");
    auto quitar2 = d->quitar(docena);
    pregunta = b.dialogo<Dialogo>();
    ASSERT_NE(pregunta, nullptr);
    // 1 is the answer that confirms, 0 the one that declines.
    pregunta->cerrar(1);
    pruebas::esperar(std::move(quitar2));
    EXPECT_EQ(d->lineaEstado(), "Unidad «Docena» quitada.");
    EXPECT_FALSE(b.pos().productos().buscarUnidad("Docena"));
    // fila() gives null for a code that is not in the list.
    EXPECT_EQ(d->fila("otra:0:Docena"), nullptr);

    // Closes the dialog, which lets the task opened at the start finish.
    d->findChild<BotonPrincipal*>("botonListo")->click();
    pruebas::esperar(std::move(abierto));
}

TEST(DialogoUnidades, ApagarLaUltimaVisibleMuestraElRechazoYQuedaEncendida) {
    Banco b;
    // With three of the four built-in units hidden and no custom ones, "unidad" is the last one
    // offered.
    for (const Unidad& u : {Unidad::tarvo(), Unidad::metro(), Unidad::kilo()})
        b.pos().productos().mostrarUnidad(u, false, b.admin());
    DialogoUnidades d(b.ventana.get(), b.pos(), b.admin());
    d.open();
    d.fila("unidad")->findChild<Interruptor*>()->click();
    EXPECT_EQ(d.lineaEstado(), "Deja al menos una unidad a la vista.");
    // The refusal must leave the switch on again; otherwise the row would show as hidden a unit
    // that the store still offers.
    EXPECT_TRUE(d.fila("unidad")->findChild<Interruptor*>()->isChecked());
    EXPECT_FALSE(b.pos().productos().unidadesOcultas().contains("unidad"));
}

TEST(DialogoUnidades, UnCajeroVeElRechazoComoLineaDeEstado) {
    Banco b(false);
    // The dialog opens for a cashier too. The permission is checked when something is changed, and
    // the refusal appears in the line of state.
    DialogoUnidades d(b.ventana.get(), b.pos(), b.cajero());
    d.open();
    d.fila("kilo")->findChild<Interruptor*>()->click();
    // Just the start is compared, so the rest of the sentence can be reworded without breaking
    // this test.
    EXPECT_TRUE(d.lineaEstado().startsWith("Solo un administrador puede")) << d.lineaEstado().toStdString();
    EXPECT_TRUE(b.pos().productos().unidadesOcultas().isEmpty());
}

}  // namespace test_campo_unidad
