// The register driven through its real widgets: search and typing, scanner bursts, quantities, payment with cash
// rounding, change and shortfall, what a confirmed sale stores, parked sales, the shift panel and the size steps.
#include "apoyo_tarvo.h"
#include "db/sqlite.h"
#include "dinero.h"
#include "pantallas/ventas/clientes.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace test_tarvo {

using namespace prueba_tarvo;
using prueba_widgets::esperarQue;

namespace {
const QString kMartillo = "EJ0201";   // unidad, $8.990, stock 6
const QString kAlicate = "EJ0204";    // unidad, $6.990, stock 2, minimum 3
const QString kClavo = "EJ0206";      // kilo, $2.200
const QString kCable = "EJ0207";      // metro, $690
Cliente ana() {
    Cliente c;
    c.id = "c1";
    c.nombre = "Ana Rojas";
    return c;
}
QString barras(const QString& sku) { return "78099" + sku.mid(2) + "0000"; }

// Past the no-customer question with "Persona natural", into the payment view.
void alCobro(ConTarvo& s) {
    s.f(4);
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr || s.t->modo() == Modo::cobro; }));
    if (s.dialogo())
        s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::cobro && s.t->recibido()->hasFocus(); }));
}

void ponerPrecio(ConTarvo& s, const QString& sku, qint64 precio) {
    s.pos().productos().guardar(s.producto(sku).copyWith({.precio = precio}), *s.estado().usuario());
}
}  // namespace

TEST(Tarvo, EscanerBusquedaYEnterAgreganProductos) {
    ConTarvo s({1920, 1080}, false);  // a cashier: an unknown code is only reported
    ASSERT_NE(s.t, nullptr);
    // A scan with the focus in the search field adds the product and takes its Enter.
    s.escanear(barras(kMartillo));
    ASSERT_EQ(s.carrito().lineas.size(), 1);
    EXPECT_EQ(s.carrito().lineas[0].sku, kMartillo);
    EXPECT_TRUE(s.t->buscar()->text().isEmpty());
    EXPECT_TRUE(s.t->buscar()->hasFocus());
    // The card shows the quantity badge; a second scan grows the same line.
    s.escanear(barras(kMartillo));
    EXPECT_EQ(s.carrito().lineas[0].cantidadMilesimas, 2000);
    TarjetaProducto* martillo = s.hijo<TarjetaProducto>("tarjeta_" + kMartillo);
    ASSERT_NE(martillo, nullptr);
    EXPECT_EQ(martillo->cantidad(), 2000);

    // Enter rule: code ignoring case, one name, several names, nothing.
    s.escribir(kClavo.toLower());
    s.enter();
    EXPECT_EQ(s.carrito().lineas.size(), 2);
    s.escribir("alicate");
    s.enter();
    EXPECT_EQ(s.carrito().lineas.size(), 3);
    s.escribir("cable");
    s.enter();
    EXPECT_EQ(s.carrito().lineas.size(), 4);
    s.escribir("de");
    s.enter();
    EXPECT_EQ(s.carrito().lineas.size(), 4);
    EXPECT_EQ(s.mensaje(), "Hay varios productos con «de». Elige uno de la lista.");
    s.t->buscar()->clear();
    s.escribir("zapallo");
    s.enter();
    EXPECT_EQ(s.mensaje(), "No se encontró «zapallo». Revisa el código o pide a un administrador que lo agregue.");
    EXPECT_EQ(s.t->buscar()->selectedText(), "zapallo");

    // With a category chip selected, a name of another category is not found, a code still is.
    s.t->buscar()->clear();
    ChipCategoria* pinturas = s.hijo<ChipCategoria>("chip_Pinturas");
    ASSERT_NE(pinturas, nullptr);
    pinturas->click();
    s.asentar();
    EXPECT_EQ(s.t->categoria(), "Pinturas");
    for (TarjetaProducto* tarjeta : s.t->tarjetas())
        EXPECT_EQ(tarjeta->producto().categoria, "Pinturas");
    s.t->buscar()->setFocus();
    s.escribir("teflon");
    s.enter();
    EXPECT_TRUE(s.mensaje().startsWith("No se encontró «teflon»"));
    s.t->buscar()->clear();
    s.escribir(kCable);
    s.enter();
    EXPECT_EQ(s.carrito().lineas[3].cantidadMilesimas, 2000);

    // Tapping a card adds its product; a short unknown text typed elsewhere is left alone.
    const qsizetype antes = s.carrito().lineas.size();
    QTest::mouseClick(s.t->tarjetas().first(), Qt::LeftButton);
    s.asentar();
    EXPECT_EQ(s.carrito().lineas.size(), antes + 1);
}

// A scan redraws the grid once, for the search it leaves empty; the screen then skips the change refresh its own
// cart change posted, which must not swallow a stored change made elsewhere afterwards.
TEST(Tarvo, EscaneoDejaLaRejillaDeLaBusquedaVaciaYUnCambioGuardadoLaRedibuja) {
    ConTarvo s({1920, 1080}, true);
    ASSERT_NE(s.t, nullptr);
    const auto mostrados = [&] {
        QStringList r;
        for (TarjetaProducto* t : s.t->tarjetas())
            r << t->producto().sku + QLatin1Char(' ') + t->producto().nombre;
        return r;
    };
    const QStringList vacia = mostrados();
    ASSERT_FALSE(vacia.isEmpty());
    // A word typed first: the scan's digits land after it and their first key draws the grid of a search that
    // finds nothing, so only the redraw after the Enter can bring back the empty search's cards.
    s.escribir("martillo");
    ASSERT_TRUE(esperarQue([&] { return mostrados() != vacia; }));

    s.escanear(barras(kMartillo));
    ASSERT_EQ(s.carrito().lineas.size(), 1);
    EXPECT_EQ(s.carrito().lineas[0].sku, kMartillo);
    EXPECT_TRUE(s.t->buscar()->text().isEmpty());
    EXPECT_EQ(mostrados(), vacia);
    TarjetaProducto* martillo = s.hijo<TarjetaProducto>("tarjeta_" + kMartillo);
    ASSERT_NE(martillo, nullptr);
    EXPECT_EQ(martillo->cantidad(), 1000);

    s.pos().productos().guardar(s.producto(kMartillo).copyWith({.nombre = QStringLiteral("Martillo carpintero")}),
                                *s.estado().usuario());
    s.estado().huboCambios();
    EXPECT_TRUE(esperarQue([&] {
        TarjetaProducto* t = s.hijo<TarjetaProducto>("tarjeta_" + kMartillo);
        return t && t->producto().nombre == QStringLiteral("Martillo carpintero");
    }));
}

TEST(Tarvo, TecleoFueraDeUnCampoVaAlBuscador) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.t->buscar()->setText("leche");
    TarjetaProducto* carta = s.t->tarjetas().first();
    carta->setFocus();
    s.asentar();
    ASSERT_TRUE(carta->hasFocus());
    // Characters that do not go to the search field, and Ctrl / Alt.
    const std::pair<QString, Qt::KeyboardModifiers> ignoradas[] = {
        {".", Qt::NoModifier}, {"/", Qt::NoModifier}, {" ", Qt::NoModifier}, {"á", Qt::NoModifier},
        {"a", Qt::ControlModifier}, {"a", Qt::AltModifier}};
    for (const auto& [texto, mods] : ignoradas) {
        s.ms += 300;
        s.tecla(Qt::Key_A, texto, s.ms, mods);
        s.asentar();
        EXPECT_EQ(s.t->buscar()->text(), "leche") << texto.toStdString();
    }
    s.ms += 300;
    s.tecla(Qt::Key_A, "a", s.ms);
    s.asentar();
    EXPECT_EQ(s.t->buscar()->text(), "a");
    EXPECT_TRUE(s.t->buscar()->hasFocus());
    // A scan that starts on a card keeps its first characters in the search field.
    carta = s.t->tarjetas().first();
    carta->setFocus();
    s.asentar();
    s.escanear(barras(kAlicate));
    ASSERT_FALSE(s.carrito().lineas.isEmpty());
    EXPECT_EQ(s.carrito().lineas.last().sku, kAlicate);
    EXPECT_TRUE(s.t->buscar()->text().isEmpty());
    // F2 selects the search text; Esc clears it; Esc again does nothing.
    s.escribir("abc");
    s.t->tarjetas().first()->setFocus();
    s.f(2);
    EXPECT_TRUE(s.t->buscar()->hasFocus());
    EXPECT_EQ(s.t->buscar()->selectedText(), "abc");
    s.esc();
    EXPECT_TRUE(s.t->buscar()->text().isEmpty());
    s.esc();
    EXPECT_EQ(s.t->modo(), Modo::venta);
}

TEST(Tarvo, CantidadesEscritasYBotones) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.t->agregar(s.producto(kClavo));
    s.t->agregar(s.producto(kMartillo));
    struct Caso {
        QString sku, texto;
        qint64 esperado;
        QString mensaje;
    };
    const Caso casos[] = {
        {kClavo, "2,5", 2500, ""},
        {kClavo, "150000", 2500, "Esa cantidad es demasiado grande. Revísala."},
        {kClavo, "1000000", 2500, "Cantidad no válida. Usa hasta 3 decimales, por ejemplo 1,5."},
        {kMartillo, "2,5", 1000, "Cantidad no válida. Unidad solo admite números enteros."},
        {kMartillo, "0", 1000, "Cantidad no válida. Unidad solo admite números enteros."},
        {kMartillo, "3", 3000, ""},
    };
    for (const Caso& c : casos) {
        const QString id = s.producto(c.sku).id;
        QLineEdit* campo = s.t->cantidadDe(id);
        ASSERT_NE(campo, nullptr) << c.sku.toStdString();
        campo->setFocus();
        campo->selectAll();
        s.escribir(c.texto);
        s.enter();
        qint64 cantidad = 0;
        for (const LineaVenta& l : s.carrito().lineas)
            if (l.productoId == id)
                cantidad = l.cantidadMilesimas;
        EXPECT_EQ(cantidad, c.esperado) << c.texto.toStdString();
        EXPECT_EQ(campo->text(), dinero::formatearCantidad(c.esperado)) << c.texto.toStdString();
        if (!c.mensaje.isEmpty()) {
            EXPECT_EQ(s.mensaje(), c.mensaje) << c.texto.toStdString();
        }
        EXPECT_TRUE(s.t->buscar()->hasFocus());
    }
    // Totals of the footer follow the lines.
    EXPECT_EQ(s.hijo<QLabel>("textoTotal")->text(), "Total · 2 productos");
    // The minus button stops at one unit and never removes the line.
    QWidget* linea = s.hijo<QWidget>("linea_" + kMartillo);
    ASSERT_NE(linea, nullptr);
    auto* menos = linea->findChild<QToolButton*>("restarUno");
    menos->click();
    menos->click();
    s.asentar();
    linea = s.hijo<QWidget>("linea_" + kMartillo);
    menos = linea->findChild<QToolButton*>("restarUno");
    EXPECT_FALSE(menos->isEnabled());
    EXPECT_EQ(s.carrito().lineas[1].cantidadMilesimas, 1000);
    linea->findChild<QToolButton*>("sumarUno")->click();
    s.asentar();
    EXPECT_EQ(s.carrito().lineas[1].cantidadMilesimas, 2000);
    EXPECT_EQ(s.t->cantidadDe(s.producto(kMartillo).id)->text(), "2");
    // Stock recorded below the quantity is only a warning: 2 alicates in stock, 3 in the sale.
    for (int i = 0; i < 3; ++i)
        s.t->agregar(s.producto(kAlicate));
    s.asentar();
    QWidget* alicate = s.hijo<QWidget>("linea_" + kAlicate);
    ASSERT_NE(alicate, nullptr);
    auto* aviso = alicate->findChild<Etiqueta*>("avisoStock");
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->texto(), "Stock registrado: 2 un");
    alicate->findChild<QToolButton*>("quitarLinea")->click();
    s.asentar();
    EXPECT_EQ(s.carrito().lineas.size(), 2);
    EXPECT_EQ(s.hijo<QLabel>("textoTotal")->text(), "Total · 2 productos");
}

TEST(Tarvo, CobroEnEfectivoConRedondeoGuardaLaVenta) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    ponerPrecio(s, kMartillo, 1234);
    const qint64 stockAntes = s.producto(kMartillo).stockMilesimas;
    s.escanear(barras(kMartillo));
    alCobro(s);
    EXPECT_EQ(s.hijo<TextoCifras>("totalCobrar")->texto(), "$1.230");
    EXPECT_EQ(s.hijo<QLabel>("lineaRedondeo")->text(), "Total $1.234 · redondeo efectivo -$4");
    // Too little: the button stays off and Enter says what is missing, keeping the focus in the field.
    s.escribir("1000");
    EXPECT_FALSE(s.hijo<BotonPrincipal>("botonConfirmar")->isEnabled());
    EXPECT_EQ(s.hijo<QWidget>("resultadoEfectivo")->property("texto").toString(), "Falta");
    EXPECT_EQ(s.hijo<TextoCifras>("montoResultado")->texto(), "$230");
    s.enter();
    EXPECT_EQ(s.mensaje(), "Falta $230 para completar el pago.");
    EXPECT_TRUE(s.t->recibido()->hasFocus());
    EXPECT_EQ(s.t->modo(), Modo::cobro);
    // Suggested amounts for the amount charged; picking one writes it without its "$".
    QStringList sugeridos;
    for (QPushButton* b : s.hijo<QWidget>("sugeridos")->findChildren<QPushButton*>())
        if (b->isVisible())
            sugeridos << b->text();
    EXPECT_EQ(sugeridos, QStringList({"Exacto", "$2.000", "$5.000", "$10.000"}));
    s.hijo<QPushButton>("sugerido_2000")->click();
    s.asentar();
    EXPECT_EQ(s.t->recibido()->text(), "2.000");
    EXPECT_EQ(s.t->montoRecibido(), 2000);
    EXPECT_EQ(s.hijo<TextoCifras>("montoResultado")->texto(), "$770");
    const QString idCarrito = s.carrito().id;
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    // Stored: folio, rounded total, amount received and change; stock lowered; a new empty cart.
    const std::optional<Venta> v = s.pos().ventas().detalle(idCarrito);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->estado, EstadoVenta::confirmada);
    EXPECT_EQ(v->folio, 1);
    EXPECT_EQ(v->total, 1230);
    EXPECT_EQ(v->ajusteRedondeo, -4);
    EXPECT_EQ(v->recibido, 2000);
    EXPECT_EQ(v->vuelto, 770);
    EXPECT_EQ(v->medio, MedioPago::efectivo);
    EXPECT_EQ(s.producto(kMartillo).stockMilesimas, stockAntes - 1000);
    EXPECT_TRUE(s.carrito().vacio());
    EXPECT_NE(s.carrito().id, idCarrito);
    EXPECT_EQ(s.estado().revision() > 0, true);
    // The registered view shows it, and Enter starts a new sale.
    EXPECT_TRUE(s.hijo<QLabel>("datosVenta")->text().startsWith("Folio 1 · Efectivo · "));
    EXPECT_EQ(s.hijo<FilaValor>("filaRecibido")->valor()->texto(), "$2.000");
    EXPECT_EQ(s.hijo<MontoAnimado>("montoVuelto")->monto(), 770);
    EXPECT_EQ(s.hijo<TextoCifras>("lineaMini")->texto(), "1 × Martillo carpintero 16 oz");
    ASSERT_TRUE(esperarQue([&] { return s.t->focoNuevaVenta() && s.t->focoNuevaVenta()->hasFocus(); }));
    s.enter();
    EXPECT_EQ(s.t->modo(), Modo::venta);
    EXPECT_TRUE(s.t->buscar()->hasFocus());
}

TEST(Tarvo, TarjetaYTransferenciaSinMontoRecibido) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    ponerPrecio(s, kMartillo, 1236);
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    EXPECT_EQ(s.hijo<TextoCifras>("totalCobrar")->texto(), "$1.240");
    EXPECT_EQ(s.hijo<QLabel>("lineaRedondeo")->text(), "Total $1.236 · redondeo efectivo +$4");
    s.escribir("500");
    s.hijo<QPushButton>("medio_tarjeta")->click();
    s.asentar();
    EXPECT_EQ(s.hijo<TextoCifras>("totalCobrar")->texto(), "$1.236");
    EXPECT_EQ(s.hijo<QLabel>("lineaRedondeo"), nullptr);
    auto* confirmar = s.hijo<BotonPrincipal>("botonConfirmar");
    EXPECT_TRUE(confirmar->isEnabled());
    EXPECT_EQ(confirmar->texto(), "Pago recibido · Confirmar venta");
    EXPECT_EQ(s.hijo<Aviso>("avisoMedio")->texto(),
              "Cobra $1.236 en el terminal de tarjetas. Confirma aquí solo cuando el pago esté aprobado.");
    // Back to cash shows the amount typed before.
    s.hijo<QPushButton>("medio_efectivo")->click();
    s.asentar();
    EXPECT_EQ(s.t->recibido()->text(), "500");
    s.hijo<QPushButton>("medio_transferencia")->click();
    s.asentar();
    const QString id = s.carrito().id;
    s.hijo<BotonPrincipal>("botonConfirmar")->click();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    const std::optional<Venta> v = s.pos().ventas().detalle(id);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->medio, MedioPago::transferencia);
    EXPECT_EQ(v->total, 1236);
    EXPECT_FALSE(v->recibido.has_value());
    EXPECT_EQ(s.hijo<QWidget>("cajaVuelto"), nullptr);
    EXPECT_EQ(s.hijo<FilaValor>("filaRecibido"), nullptr);
}

TEST(Tarvo, VueltoGrandePreguntaOSeRechaza) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    ponerPrecio(s, kMartillo, 1000);
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    // A change of 100 000 asks; "Corregir" empties the amount and nothing is stored.
    s.escribir("101000");
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    EXPECT_EQ(s.dialogo()->titulo(), "¿El cliente entregó $101.000?");
    s.dialogo()->findChild<QPushButton*>("botonCancelar")->click();
    ASSERT_TRUE(esperarQue([&] { return s.t->recibido()->text().isEmpty() && s.t->recibido()->hasFocus(); }));
    EXPECT_EQ(s.t->modo(), Modo::cobro);
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 0);
    // A million or more is refused outright.
    s.escribir("1500000");
    s.enter();
    EXPECT_EQ(s.mensaje(), "$1.500.000 no puede ser lo que entregó el cliente. Escribe de nuevo el monto.");
    EXPECT_TRUE(s.t->recibido()->text().isEmpty());
    EXPECT_EQ(s.dialogo(), nullptr);
    // 99 999 of change goes through without a question.
    s.escribir("100999");
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    EXPECT_EQ(s.t->ventaLista()->vuelto, 99999);
    // And 100 000 confirmed with "Sí, está bien" is stored.
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    s.escribir("101000");
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.dialogo()->findChild<QPushButton*>("botonAccion")->click();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    EXPECT_EQ(s.t->ventaLista()->vuelto, 100000);
}

// Reflex keys on a large change: the question opens on "Corregir", and neither a bouncing Enter nor the Enter of
// a scan made while it is open answers it.
TEST(Tarvo, VueltoGrandeNoSeConfirmaPorReflejo) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    ponerPrecio(s, kMartillo, 1000);
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    s.escribir("101000");
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    Dialogo* d = s.dialogo();
    EXPECT_TRUE(d->findChild<QPushButton*>("botonCancelar")->hasFocus());
    struct Caso {
        const char* nombre;
        std::function<void()> teclas;
    };
    const Caso casos[] = {
        {"Enter que rebota", [&] { s.tecla(Qt::Key_Return, "\r", s.ms + 30); }},
        {"producto escaneado", [&] { s.escanear(barras(kClavo)); }},
    };
    for (const auto& c : casos) {
        c.teclas();
        s.asentar();
        EXPECT_EQ(s.dialogo(), d) << c.nombre;
        EXPECT_EQ(s.t->modo(), Modo::cobro) << c.nombre;
        EXPECT_EQ(s.carrito().lineas.size(), 1) << c.nombre;
        EXPECT_EQ(s.pos().ventas().ultimoFolio(), 0) << c.nombre;
    }
    // An Enter pressed after reading corrects the amount.
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() == nullptr && s.t->recibido()->text().isEmpty(); }));
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 0);
}

// A double Enter on the payment stores the sale once and leaves the change on screen.
TEST(Tarvo, DobleEnterAlConfirmarDejaVerElVuelto) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    ponerPrecio(s, kMartillo, 1000);
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    s.escribir("5000");
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    s.asentar();
    s.tecla(Qt::Key_Return, "\r", s.ms + 30);
    s.asentar();
    EXPECT_EQ(s.t->modo(), Modo::lista);
    ASSERT_NE(s.hijo<MontoAnimado>("montoVuelto"), nullptr);
    EXPECT_EQ(s.hijo<MontoAnimado>("montoVuelto")->monto(), 4000);
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 1);
    // Enter once the change could be read starts the next sale.
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::venta; }));
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 1);
}

TEST(Tarvo, EscanerDuranteElCobroYLosDialogos) {
    ConTarvo s({1920, 1080}, false);  // a cashier: an unknown code is only reported
    ASSERT_NE(s.t, nullptr);
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    // A known scan with the focus in "Monto recibido": added, amount cleared, back to the sale.
    s.escribir("5000");
    s.escanear(barras(kClavo));
    EXPECT_EQ(s.t->modo(), Modo::venta);
    EXPECT_EQ(s.carrito().lineas.size(), 2);
    EXPECT_FALSE(s.t->montoRecibido().has_value());
    EXPECT_EQ(s.mensaje(), "Se agregó «Clavo corriente 2\"» a la venta. Revisa el total y cobra de nuevo.");
    // An unknown 13-digit scan in the payment view: back to the sale, not found.
    alCobro(s);
    s.escribir("5000");
    s.escanear("7800000000017");
    EXPECT_EQ(s.t->modo(), Modo::venta);
    EXPECT_TRUE(s.t->recibido()->text().isEmpty());
    EXPECT_EQ(s.mensaje(), "No se encontró «7800000000017». Revisa el código o pide a un administrador que lo agregue.");
    // While the no-customer question is open a scan closes it and adds the product. (Dropping a customer
    // brings the question back.)
    s.carrito().cliente = ana();
    s.estado().huboCambios();
    s.asentar();
    prueba_widgets::clicVentana(s.hijo<QToolButton>("quitarCliente"));
    s.asentar();
    ASSERT_FALSE(s.carrito().cliente.has_value());
    s.f(4);
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.escanear(barras(kCable));
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() == nullptr; }));
    s.asentar();
    EXPECT_EQ(s.t->modo(), Modo::venta);
    EXPECT_EQ(s.carrito().lineas.size(), 3);
    EXPECT_FALSE(s.t->clientePreguntado());
    // While the pending-sales dialog is open a scan does nothing.
    prueba_widgets::clicVentana(s.hijo<QPushButton>("botonDejarPendiente"));
    s.asentar();
    s.t->agregar(s.producto(kMartillo));
    s.hijo<QPushButton>("botonPendientes")->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.escanear(barras(kClavo));
    EXPECT_EQ(s.carrito().lineas.size(), 1);
    EXPECT_NE(s.dialogo(), nullptr);
    s.esc();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() == nullptr; }));
    // After the sale is registered a scan starts the next sale with that product.
    alCobro(s);
    s.hijo<QPushButton>("medio_tarjeta")->click();
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    s.escanear(barras(kClavo));
    EXPECT_EQ(s.t->modo(), Modo::venta);
    ASSERT_EQ(s.carrito().lineas.size(), 1);
    EXPECT_EQ(s.carrito().lineas[0].sku, kClavo);
}

TEST(Tarvo, PreguntaDelClienteYSalidasDelCobro) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    // Enter on an empty search with an empty cart does nothing; with lines it asks about the customer.
    s.enter();
    EXPECT_EQ(s.dialogo(), nullptr);
    s.t->agregar(s.producto(kMartillo));
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    EXPECT_EQ(s.dialogo()->titulo(), "No has puesto el nombre del cliente");
    // "Volver a la venta" stays in the sale.
    s.dialogo()->findChild<QPushButton*>("botonVolverVenta")->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() == nullptr; }));
    s.asentar();
    EXPECT_EQ(s.t->modo(), Modo::venta);
    EXPECT_TRUE(s.t->buscar()->hasFocus());
    // "Persona natural" is remembered for this sale: going back and paying again does not ask.
    alCobro(s);
    EXPECT_TRUE(s.t->clientePreguntado());
    s.esc();
    EXPECT_EQ(s.t->modo(), Modo::venta);
    EXPECT_TRUE(s.t->buscar()->hasFocus());
    s.f(4);
    EXPECT_EQ(s.dialogo(), nullptr);
    EXPECT_EQ(s.t->modo(), Modo::cobro);
    // F4 in the payment view does nothing; "Volver a la venta" and the back arrow leave it.
    s.f(4);
    EXPECT_EQ(s.t->modo(), Modo::cobro);
    s.hijo<QPushButton>("volverALaVenta")->click();
    EXPECT_EQ(s.t->modo(), Modo::venta);
    // With a customer in the sale the payment opens at once; removing the customer asks again.
    s.carrito().cliente = ana();
    s.estado().ponerCarrito(s.carrito());
    s.asentar();
    s.hijo<QToolButton>("quitarCliente")->click();
    s.asentar();
    EXPECT_FALSE(s.t->clientePreguntado());
    s.carrito().cliente = ana();
    s.f(4);
    s.asentar();
    EXPECT_EQ(s.dialogo(), nullptr);
    EXPECT_EQ(s.t->modo(), Modo::cobro);
    EXPECT_EQ(s.hijo<QLabel>("clienteCobro")->text(), "Cliente: Ana Rojas");
}

TEST(Tarvo, EsClienteAbreElSelectorYLuegoElCobro) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    Cliente nuevo;
    nuevo.nombre = "Pedro Rojas";
    nuevo.rut = "12.345.678-5";
    s.pos().clientes().guardar(nuevo, *s.estado().usuario());
    s.t->agregar(s.producto(kMartillo));
    // "Es cliente" and the picker closed without a choice: still in the sale.
    s.f(4);
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.dialogo()->findChild<QPushButton*>("botonEsCliente")->click();
    DialogoElegirCliente* selector = nullptr;
    ASSERT_TRUE(esperarQue([&] { return (selector = s.v.w->findChild<DialogoElegirCliente*>()) && selector->isVisible(); }));
    s.esc();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() == nullptr; }));
    s.asentar();
    EXPECT_EQ(s.t->modo(), Modo::venta);
    EXPECT_FALSE(s.carrito().cliente.has_value());
    EXPECT_TRUE(s.t->buscar()->hasFocus());
    // "Es cliente" and a customer chosen: the payment opens with the customer's name.
    s.f(4);
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.dialogo()->findChild<QPushButton*>("botonEsCliente")->click();
    ASSERT_TRUE(esperarQue([&] { return (selector = s.v.w->findChild<DialogoElegirCliente*>()) && selector->isVisible(); }));
    ASSERT_TRUE(esperarQue([&] { return selector->busqueda()->hasFocus(); }));
    s.escribir("12.345.678-5");
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::cobro; }));
    ASSERT_TRUE(s.carrito().cliente.has_value());
    EXPECT_EQ(s.carrito().cliente->nombre, "Pedro Rojas");
    EXPECT_EQ(s.hijo<QLabel>("clienteCobro")->text(), "Cliente: Pedro Rojas");
    // The sale panel shows the customer row.
    s.esc();
    EXPECT_EQ(s.hijo<QLabel>("nombreCliente")->text(), "Pedro Rojas");
}

TEST(Tarvo, FallaAlGuardarDejaLaVentaEnPantalla) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    s.escribir("10000");
    const Carrito antes = s.carrito();
    sqlite::fallarPaso(5, 10 /* SQLITE_IOERR */);
    s.enter();
    sqlite::fallarPaso(0, 0);
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    EXPECT_EQ(s.dialogo()->titulo(), "La venta NO quedó guardada");
    EXPECT_TRUE(s.dialogo()->findChild<QLabel*>("textoDialogo")->text().endsWith(
        "\n\nLa venta sigue en la pantalla. No entregues los productos todavía."));
    EXPECT_EQ(s.t->modo(), Modo::cobro);
    EXPECT_FALSE(s.t->guardando());
    EXPECT_EQ(s.carrito().id, antes.id);
    EXPECT_EQ(s.carrito().lineas, antes.lineas);
    EXPECT_EQ(s.t->recibido()->text(), "10.000");
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 0);
    s.dialogo()->findChild<QPushButton*>("botonAccion")->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() == nullptr; }));
    // The cashier tries again and it is stored.
    s.t->recibido()->setFocus();
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 1);
}

TEST(Tarvo, VentasPendientesYRetomar) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    for (const QString& sku : {kMartillo, kClavo, kCable, kAlicate, QString("EJ0202")})
        s.t->agregar(s.producto(sku));
    s.carrito().cliente = ana();
    s.hijo<QPushButton>("botonDejarPendiente")->click();
    s.asentar();
    EXPECT_EQ(s.mensaje(), "Venta de Ana Rojas guardada como pendiente. Puedes retomarla cuando quieras.");
    EXPECT_TRUE(s.carrito().vacio());
    EXPECT_FALSE(s.carrito().cliente.has_value());
    auto* pendientes = s.hijo<QPushButton>("botonPendientes");
    EXPECT_EQ(pendientes->text(), "Pendientes (1)");
    EXPECT_TRUE(pendientes->isEnabled());
    // A second sale in progress is parked when the first one is resumed.
    s.t->agregar(s.producto(kMartillo));
    pendientes->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    auto* detalle = s.dialogo()->findChild<QLabel*>("detallePendiente");
    ASSERT_NE(detalle, nullptr);
    EXPECT_TRUE(detalle->text().contains("5 productos: Martillo carpintero 16 oz, Clavo corriente 2\", Cable "
                                         "eléctrico 2,5 mm (rojo)…"))
        << detalle->text().toStdString();
    EXPECT_EQ(s.dialogo()->findChild<QLabel*>("tituloPendiente")->text().left(12), "Ana Rojas · ");
    s.dialogo()->findChild<QPushButton*>("botonRetomar")->click();
    ASSERT_TRUE(esperarQue([&] { return s.carrito().lineas.size() == 5; }));
    s.asentar();
    EXPECT_EQ(s.mensaje(), "La venta que tenías en curso quedó pendiente.");
    EXPECT_EQ(s.carrito().cliente->nombre, "Ana Rojas");
    EXPECT_EQ(s.hijo<QPushButton>("botonPendientes")->text(), "Pendientes (2)");
    // Emptying a resumed sale starts a new one: what is rung up next and confirmed is stored apart, and the
    // parked copy stays parked.
    const QString id = s.carrito().id;
    s.hijo<QPushButton>("botonVaciar")->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    EXPECT_EQ(s.dialogo()->titulo(), "Vaciar venta");
    s.dialogo()->findChild<QPushButton*>("botonAccion")->click();
    ASSERT_TRUE(esperarQue([&] { return s.carrito().vacio(); }));
    EXPECT_NE(s.carrito().id, id);
    EXPECT_FALSE(s.carrito().cliente.has_value());
    EXPECT_EQ(s.pos().ventas().pendientes().size(), 2);
    s.t->agregar(s.producto(kCable));
    alCobro(s);
    s.hijo<QPushButton>("medio_tarjeta")->click();
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    EXPECT_NE(s.t->ventaLista()->id, id);
    const std::optional<Venta> aparcada = s.pos().ventas().detalle(id);
    ASSERT_TRUE(aparcada.has_value());
    EXPECT_EQ(aparcada->estado, EstadoVenta::pendiente);
    EXPECT_EQ(aparcada->lineas.size(), 5);
    EXPECT_EQ(s.pos().ventas().pendientes().size(), 2);
    // Taking the lines off one by one empties it just the same.
    prueba_widgets::clicVentana(s.hijo<QPushButton>("botonNuevaVenta"));
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::venta; }));
    s.hijo<QPushButton>("botonPendientes")->click();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.dialogo()->findChild<QPushButton*>("botonRetomar")->click();
    ASSERT_TRUE(esperarQue([&] { return !s.carrito().vacio(); }));
    const QString otro = s.carrito().id;
    while (!s.carrito().vacio()) {
        QToolButton* quitar = s.hijo<QToolButton>("quitarLinea");
        ASSERT_NE(quitar, nullptr);
        prueba_widgets::clicVentana(quitar);
        s.asentar();
    }
    EXPECT_NE(s.carrito().id, otro);
}

TEST(Tarvo, SinTurnoSeAbreDesdeElPanel) {
    ConTarvo s({1920, 1080}, false, false);
    ASSERT_NE(s.t, nullptr);
    EXPECT_EQ(s.t->panelDerecho()->findChild<QWidget*>("sinTurno") != nullptr, true);
    // Products wait in the cart; paying needs a shift.
    s.escanear(barras(kMartillo));
    EXPECT_EQ(s.carrito().lineas.size(), 1);
    s.f(4);
    s.asentar();
    EXPECT_EQ(s.mensaje(), "Abre un turno antes de cobrar.");
    EXPECT_EQ(s.t->modo(), Modo::venta);
    const std::pair<QString, QString> rechazos[] = {
        {"", "Escribe el fondo inicial (puede ser 0)."},
        {"20000001", "$20.000.001 es demasiado para la tarvo. Revisa el monto."}};
    for (const auto& [texto, mensaje] : rechazos) {
        s.t->fondo()->setFocus();
        s.t->fondo()->setText(texto);
        s.enter();
        EXPECT_EQ(s.mensaje(), mensaje);
        EXPECT_FALSE(s.pos().turnos().abierto().has_value());
    }
    s.t->fondo()->setText("0");
    s.enter();
    EXPECT_EQ(s.mensaje(), "Turno abierto con fondo de $0.");
    ASSERT_TRUE(s.pos().turnos().abierto().has_value());
    EXPECT_TRUE(s.t->buscar()->hasFocus());
    EXPECT_NE(s.t->panelDerecho()->findChild<QWidget*>("vistaVenta"), nullptr);
    EXPECT_EQ(s.carrito().lineas.size(), 1);
}

TEST(Tarvo, PasosDeTamanoSegunElEspacio) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.pos().setTamanoVenta(1.5);
    const double e = Escala::instancia().valor();
    // Sizes inside the 20 px margin, in logical pixels, and the step shown.
    const std::tuple<int, int, double> casos[] = {{900, 700, 1.0}, {1000, 700, 1.15}, {1300, 900, 1.5}};
    auto* frame = s.t->parentWidget();
    s.t->setParent(nullptr);
    s.t->show();
    for (const auto& [w, h, paso] : casos) {
        s.t->resize(static_cast<int>((w + 40) * e + 1), static_cast<int>((h + 40) * e + 1));
        s.asentar();
        EXPECT_DOUBLE_EQ(s.t->tamano(), paso) << w << "x" << h;
    }
    EXPECT_EQ(s.pos().tamanoVenta(), 1.5);
    // With 1.15 in force, "Achicar letras" stores 1.0; "Agrandar letras" is off until 1.3 fits.
    s.t->resize(static_cast<int>(1040 * e), static_cast<int>(740 * e));
    s.asentar();
    EXPECT_DOUBLE_EQ(s.t->tamano(), 1.15);
    EXPECT_FALSE(s.hijo<QToolButton>("agrandarLetras")->isEnabled());
    prueba_widgets::clicVentana(s.hijo<QToolButton>("achicarLetras"));
    ASSERT_TRUE(esperarQue([&] { return s.pos().tamanoVenta() == 1.0; }));
    s.pos().setTamanoVenta(0.7);
    s.estado().huboCambios();
    s.asentar();
    EXPECT_FALSE(s.hijo<QToolButton>("achicarLetras")->isEnabled());
    s.t->hide();
    s.t->setParent(frame);
}

TEST(Tarvo, CambioDeZoomConservaLoEscrito) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.t->agregar(s.producto(kMartillo));
    s.t->agregar(s.producto(kClavo));
    alCobro(s);
    s.escribir("20000");
    ASSERT_EQ(s.t->montoRecibido(), 20000);
    const QList<LineaVenta> lineas = s.carrito().lineas;
    // Up and back down: each change restyles the register under the typed amount.
    for (const int paso : {+1, -1}) {
        s.estado().cambiarZoom(paso);
        s.asentar();
        EXPECT_EQ(s.t->modo(), Modo::cobro) << paso;
        EXPECT_EQ(s.t->recibido()->text(), "20.000") << paso;
        EXPECT_EQ(s.t->montoRecibido(), 20000) << paso;
        EXPECT_TRUE(s.t->recibido()->isVisible()) << paso;
        EXPECT_TRUE(s.t->recibido()->hasFocus()) << paso;
        EXPECT_EQ(s.carrito().lineas.size(), lineas.size()) << paso;
    }
    // The next key goes on with the same amount.
    s.escribir("0");
    EXPECT_EQ(s.t->montoRecibido(), 200000);
    // Another method chosen and a search typed survive it too.
    s.hijo<QPushButton>("medio_tarjeta")->click();
    s.asentar();
    s.estado().cambiarZoom(+1);
    s.asentar();
    EXPECT_EQ(s.t->medio(), MedioPago::tarjeta);
    EXPECT_EQ(s.hijo<TextoCifras>("totalCobrar")->texto(), "$11.190");
    s.esc();
    ASSERT_EQ(s.t->modo(), Modo::venta);
    s.t->buscar()->setText("mart");
    s.estado().cambiarZoom(-1);
    s.asentar();
    EXPECT_EQ(s.t->buscar()->text(), "mart");
    EXPECT_EQ(s.t->tarjetas().size(), 1);
    EXPECT_EQ(s.carrito().lineas.size(), 2u);
    // A quantity typed and not applied yet stays in its field, which keeps the focus; Enter then applies it.
    const QString martillo = s.producto(kMartillo).id;
    s.t->cantidadDe(martillo)->setFocus();
    s.t->cantidadDe(martillo)->selectAll();
    s.escribir("3");
    s.estado().cambiarZoom(+1);
    s.asentar();
    ASSERT_NE(s.t->cantidadDe(martillo), nullptr);
    EXPECT_EQ(s.t->cantidadDe(martillo)->text(), "3");
    EXPECT_TRUE(s.t->cantidadDe(martillo)->hasFocus());
    s.enter();
    EXPECT_EQ(s.carrito().lineas[0].cantidadMilesimas, 3000);
}

TEST(Tarvo, BilletesSugeridos) {
    const std::pair<qint64, QList<qint64>> casos[] = {{1500, {1500, 2000, 5000, 10000}},
                                                      {3000, {3000, 4000, 5000, 10000}},
                                                      {20000, {20000}},
                                                      {35990, {35990, 36000, 40000}},
                                                      {2990, {2990, 3000, 4000, 5000}}};
    for (const auto& [m, esperado] : casos)
        EXPECT_EQ(VistaCobro::billetesSugeridos(m), esperado) << m;
}

TEST(Tarvo, EtiquetaDeStock) {
    Producto p;
    p.unidad = Unidad::kilo();
    p.stockMinimoMilesimas = 2000;
    const std::tuple<qint64, QString, QColor> casos[] = {{0, "Sin stock", colores::errorTexto},
                                                         {-500, "Sin stock", colores::errorTexto},
                                                         {2000, "Quedan 2 kg", colores::alertaTexto},
                                                         {2500, "2,5 kg", colores::secundario}};
    for (const auto& [stock, texto, color] : casos) {
        p.stockMilesimas = stock;
        const EtiquetaStock e = EtiquetaStock::de(p);
        EXPECT_EQ(e.texto, texto) << stock;
        EXPECT_EQ(e.color, color) << stock;
    }
}

// Enter held down (the keyboard repeats it after the first press): the sale is stored once and its change stays
// on screen; right after the digits of a large amount, the question stays open with the amount as typed.
TEST(Tarvo, EnterMantenidoNoPasaDeLaVentaNiDeLaPregunta) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    ponerPrecio(s, kMartillo, 300);
    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    s.escribir("1000");
    s.mantenerEnter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
    s.asentar();
    EXPECT_EQ(s.t->modo(), Modo::lista);
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 1);
    ASSERT_NE(s.hijo<MontoAnimado>("montoVuelto"), nullptr);
    EXPECT_EQ(s.hijo<MontoAnimado>("montoVuelto")->monto(), 700);
    // A fresh press starts the next sale.
    s.enter();
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::venta; }));

    s.t->agregar(s.producto(kMartillo));
    alCobro(s);
    s.escribir("200000");
    s.mantenerEnter();
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.asentar();
    EXPECT_NE(s.dialogo(), nullptr);
    EXPECT_EQ(s.t->recibido()->text(), "200.000");
    EXPECT_EQ(s.t->modo(), Modo::cobro);
    EXPECT_EQ(s.pos().ventas().ultimoFolio(), 1);
}

// A typed quantity whose line total does not fit in an amount is refused with the core's sentence; the line keeps
// its quantity, so the line and the footer show the cart's real figures.
TEST(Tarvo, CantidadQueDesbordaElTotalSeRechaza) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    ponerPrecio(s, kMartillo, 999'999'999'999);
    s.t->agregar(s.producto(kMartillo));
    s.asentar();
    const QString id = s.producto(kMartillo).id;
    QLineEdit* campo = s.t->cantidadDe(id);
    ASSERT_NE(campo, nullptr);
    campo->setFocus();
    campo->selectAll();
    s.mensajes.marcar();
    s.cifrasYEnter("9300", 200, 300);
    EXPECT_TRUE(s.mensajes.esperar("El total de la línea es demasiado grande. Revisa el precio y la cantidad."));
    EXPECT_TRUE(s.mensajes.esError());
    ASSERT_EQ(s.carrito().lineas.size(), 1);
    EXPECT_EQ(s.carrito().lineas[0].cantidadMilesimas, 1000);
    EXPECT_EQ(s.carrito().total(), 999'999'999'999);
    EXPECT_EQ(s.t->cantidadDe(id)->text(), "1");
}

// The size buttons build the panel again, themselves included: only after their click has returned.
TEST(Tarvo, BotonesDeTamanoSeReconstruyenDespuesDeSuClic) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.pos().setTamanoVenta(1.0);
    s.asentar();
    QPointer<QToolButton> achicar = s.hijo<QToolButton>("achicarLetras");
    ASSERT_NE(achicar, nullptr);
    ASSERT_TRUE(achicar->isEnabled());
    int clics = 0;
    QObject::connect(achicar, &QAbstractButton::clicked, achicar, [&clics] { ++clics; });
    // The press and the release through the window, each handled to its end and nothing else run after them.
    prueba_widgets::mitadDeClicVentana(achicar, QEvent::MouseButtonPress, s.ms += 1000);
    ASSERT_FALSE(achicar.isNull());
    prueba_widgets::mitadDeClicVentana(achicar, QEvent::MouseButtonRelease, s.ms += 100);
    ASSERT_FALSE(achicar.isNull());  // still there when its own click has been handled
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(s.pos().tamanoVenta(), 1.0);  // the change waits for the click to return
    // Then the change runs, and the panel is built again with new buttons.
    ASSERT_TRUE(esperarQue([&] { return s.pos().tamanoVenta() < 1.0; }));
    ASSERT_TRUE(esperarQue([&] { return achicar.isNull(); }));
    EXPECT_NE(s.hijo<QToolButton>("achicarLetras"), nullptr);
}

// The pending-sales dialog opens with the focus away from its delete buttons.
TEST(Tarvo, PendientesAbreSinFocoEnLaPapelera) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.t->agregar(s.producto(kMartillo));
    s.hijo<QPushButton>("botonDejarPendiente")->click();
    s.asentar();
    prueba_widgets::clicVentana(s.hijo<QPushButton>("botonPendientes"));
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.asentar();
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    EXPECT_NE(foco->objectName(), "eliminarPendiente");
    EXPECT_EQ(foco->objectName(), "botonRetomar");
    // Space on the focus resumes, never deletes.
    prueba_widgets::teclaVentana(s.v.w.get(), Qt::Key_Space, " ", s.ms += 300);
    prueba_widgets::teclaVentana(s.v.w.get(), Qt::Key_Space, " ", s.ms += 50, false, Qt::NoModifier,
                                 QEvent::KeyRelease);
    ASSERT_TRUE(esperarQue([&] { return s.carrito().lineas.size() == 1; }));
    EXPECT_EQ(s.pos().ventas().pendientes().size(), 1);
}

// Digits typed quickly while the no-customer question is up, then Enter after a pause: the Enter is the cashier's
// answer, not the end of a scan; a scanner's burst still gives way to the scan.
TEST(Tarvo, EnterTrasUnaPausaEnLaPreguntaDelClienteEsDeLaPersona) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    s.t->agregar(s.producto(kMartillo));
    s.f(4);
    ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
    s.mensajes.marcar();
    s.cifrasYEnter("123456789", 50, 800);
    ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::cobro && s.dialogo() == nullptr; }));
    EXPECT_EQ(s.carrito().lineas.size(), 1);
    EXPECT_FALSE(s.mensajes.ultimo().has_value()) << s.mensaje().toStdString();
}

// A register built a piece at a time (its payment view in parts, its catalogue read ahead) has the same widgets as
// one built whole: the payment view, not shown at first, is complete once the register is, widget for widget.
TEST(Tarvo, ArmadaPorPiezasTieneLaVistaDeCobroEntera) {
    ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    const auto widgetsDelCobro = [&](bool porPiezas) {
        QWidget ventana;
        ventana.resize(1366, 768);
        auto* t = porPiezas ? new PantallaTarvo(s.estado(), PantallaTarvo::PorPiezas{}, &ventana)
                            : new PantallaTarvo(s.estado(), &ventana);
        int piezas = 0;
        while (t->construirPieza())
            ++piezas;
        EXPECT_EQ(piezas > 6, porPiezas);
        QStringList r;
        auto* cobro = t->findChild<VistaCobro*>();
        EXPECT_NE(cobro, nullptr);
        if (cobro)
            for (QWidget* w : cobro->findChildren<QWidget*>())
                r << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        return r;
    };
    const QStringList entera = widgetsDelCobro(false);
    EXPECT_GT(entera.size(), 20);
    EXPECT_EQ(widgetsDelCobro(true), entera);
}

}  // namespace test_tarvo
