// Main frame: menu entries by role, compact forms by logical width, zoom keys, initials and badge texts, and
// the focus ring that only the keyboard lights.
#include "apoyo_reloj_app.h"
#include "apoyo_shell.h"
#include "apoyo_tarvo.h"
#include "carrito.h"
#include "pantallas/inventario/inventario.h"
#include "pantallas/inventario/tabla_productos.h"
#include "widgets/dialogo.h"
#include "widgets/lista_larga.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "pantallas/marco/marco.h"
#include "plataforma/actualizar_nativo.h"
#include "pos.h"
#include "widgets/reloj_chile.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace test_marco {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
struct ConMarco {
    Carpeta c;
    Ventana v;
    Marco* marco = nullptr;
    explicit ConMarco(QSize tamano = {1920, 1080}, bool admin = true) : v(tamano) {
        EXPECT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, false, "Ferretería");
        for (const Usuario& u : e.pos().usuarios().activos())
            if (u.esAdmin() == admin)
                e.entrar(u);
        marco = v.esperar<Marco>();
    }
    QStringList etiquetas() {
        QStringList r;
        for (ItemMenu* i : marco->menu()->entradas())
            r << i->text();
        return r;
    }
};
}  // namespace

TEST(Marco, EntradasDelMenuSegunElRol) {
    {
        ConMarco t({1920, 1080}, false);
        ASSERT_NE(t.marco, nullptr);
        EXPECT_EQ(t.etiquetas(), QStringList({"Tarvo", "Inventario", "Ventas", "Cierre de tarvo"}));
    }
    ConMarco t;
    ASSERT_NE(t.marco, nullptr);
    EXPECT_EQ(t.etiquetas(),
              QStringList({"Tarvo", "Inventario", "Ventas", "Clientes", "Cierre de tarvo", "Configuración"}));
    // Choosing an entry changes the section and builds its screen anew.
    QWidget* antes = t.marco->pantallaSeccion();
    t.marco->menu()->entradas()[2]->click();
    EXPECT_EQ(t.v.estado().seccion(), Seccion::ventas);
    ASSERT_TRUE(esperarQue([&] { return t.marco->pantallaSeccion() != antes; }));
    // "Salir" keeps the cart and goes back to the login.
    t.marco->barra()->salir()->click();
    EXPECT_FALSE(t.v.estado().usuario().has_value());
}

TEST(Marco, MenuYBarraCompactosPorAnchoLogico) {
    ConMarco t({1920, 1080});
    ASSERT_NE(t.marco, nullptr);
    EXPECT_FALSE(t.marco->menu()->compacto());
    EXPECT_TRUE(t.marco->barra()->reloj()->isVisible());
    EXPECT_FALSE(t.marco->barra()->salir()->text().isEmpty());
    // 1280 × 1024 at zoom 1.6: the virtual screen is 1000 wide.
    t.v.w->resize(1280, 1024);
    t.v.estado().cambiarZoom(+1);
    t.v.estado().cambiarZoom(+1);
    t.v.estado().cambiarZoom(+1);
    t.v.estado().cambiarZoom(+1);
    ASSERT_TRUE(esperarQue([&] { return t.marco->menu()->compacto(); }));
    EXPECT_LT(AjustePantalla::anchoLogico(t.marco), 1200);
    const QList<ItemMenu*> e = t.marco->menu()->entradas();
    EXPECT_EQ(e.first()->toolTip(), "Tarvo (F1)");
    EXPECT_EQ(e[1]->toolTip(), "Inventario");
    EXPECT_TRUE(t.marco->barra()->compacta());
    EXPECT_TRUE(t.marco->barra()->salir()->text().isEmpty());
    EXPECT_EQ(t.marco->barra()->salir()->toolTip(), "Salir");
}

TEST(Marco, TeclasDeZoomGuardanElPasoYCambianLaEscala) {
    ConMarco t({1920, 1080});
    ASSERT_NE(t.marco, nullptr);
    QWidget* foco = t.marco->barra()->salir();
    const double antes = Escala::instancia().valor();
    QTest::keyClick(foco, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(t.v.estado().pos().base().leerConfig("zoom_pantalla"), "1.1");
    EXPECT_GT(Escala::instancia().valor(), antes);
    QTest::keyClick(foco, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(t.v.estado().pos().base().leerConfig("zoom_pantalla"), "1.0");
    EXPECT_DOUBLE_EQ(Escala::instancia().valor(), antes);
    QTest::keyClick(foco, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(t.v.estado().pos().base().leerConfig("zoom_pantalla"), "0.9");
    // Without Control the key is not the zoom's.
    QTest::keyClick(foco, Qt::Key_Plus);
    EXPECT_EQ(t.v.estado().pos().base().leerConfig("zoom_pantalla"), "0.9");
}

TEST(Marco, IndicadoresYPersona) {
    ConMarco t({1920, 1080});
    ASSERT_NE(t.marco, nullptr);
    BarraSuperior* b = t.marco->barra();
    EXPECT_EQ(b->turno()->texto(), "Sin turno abierto");
    const Turno turno = t.v.estado().pos().turnos().abrir(0, *t.v.estado().usuario());
    t.v.estado().huboCambios();
    ASSERT_TRUE(esperarQue([&] { return b->turno()->texto().startsWith("Turno "); }));
    EXPECT_EQ(b->turno()->texto(),
              "Turno " + QString::number(turno.numero) + " abierto · " + HoraChile::hora(turno.abiertoMs));
    EXPECT_EQ(b->persona()->toolTip(), t.v.estado().usuario()->nombre + " · Administrador");
}

TEST(Marco, InicialesEInsignia) {
    const std::pair<QString, QString> iniciales[] = {
        {"  maría   josé  pérez ", "MP"}, {"ana", "A"}, {"   ", "?"}, {"", "?"}, {"Ñandú Ávila", "ÑÁ"}};
    for (const auto& [nombre, esperado] : iniciales)
        EXPECT_EQ(marco::iniciales(nombre), esperado) << nombre.toStdString();
    const std::pair<qint64, std::optional<QString>> insignias[] = {
        {0, std::nullopt}, {-3, std::nullopt}, {1, "1"}, {999, "999"}, {1000, "999+"}, {1500, "999+"}};
    for (const auto& [n, esperado] : insignias)
        EXPECT_EQ(marco::textoInsignia(n), esperado) << n;
}

TEST(Marco, LaDescargaDeUnaActualizacionPideNoApagarElComputador) {
    // An update site that takes the connection and never answers: the download waits with its dialog open.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    const QString sitioAntes = actualizar_nativo::sitio();
    actualizar_nativo::sitio() = QString("http://127.0.0.1:%1").arg(mudo.serverPort());
    {
        ConMarco t;
        ASSERT_NE(t.marco, nullptr);
        Actualizacion a;
        a.version = "9.0.0";
        a.zip = "T.zip";
        a.sha256 = QString(64, 'a');
        a.firma = "x";
        t.v.estado().hayActualizacion(a);
        QPushButton* ahora = nullptr;
        ASSERT_TRUE(esperarQue([&] { return (ahora = t.marco->findChild<QPushButton*>("botonActualizarAhora")) != nullptr; }));
        ahora->click();
        auto abierto = [&](const QString& nombre) -> Dialogo* {
            for (Dialogo* d : Dialogo::abiertos(t.v.w.get()))
                if (d->objectName() == nombre || d->titulo() == nombre)
                    return d;
            return nullptr;
        };
        Dialogo* pregunta = nullptr;
        ASSERT_TRUE(esperarQue([&] { return (pregunta = abierto("Actualizar la tarvo")) != nullptr; }));
        pregunta->findChild<QPushButton*>("botonAccion")->click();
        QPointer<Dialogo> descarga;
        ASSERT_TRUE(esperarQue([&] { return (descarga = abierto("dialogoDescarga")) != nullptr; }));
        EXPECT_EQ(descarga->titulo(), "Descargando la versión nueva…");
        auto* linea = descarga->findChild<QLabel*>("lineaEspera");
        ASSERT_NE(linea, nullptr);
        EXPECT_EQ(linea->text(), "No apagues el computador. La tarvo se cierra y se abre sola.");
        // Nothing closes it but the end of the download: here the site drops the connection.
        QTest::keyClick(descarga, Qt::Key_Escape);
        EXPECT_TRUE(descarga);
        ASSERT_TRUE(esperarQue([&] { return mudo.hasPendingConnections(); }));
        ASSERT_TRUE(esperarQue([&] {
            while (mudo.hasPendingConnections())
                mudo.nextPendingConnection()->abort();
            mudo.close();  // a request sent again finds nobody listening
            return descarga.isNull() || !descarga->isVisible();
        }));
    }
    actualizar_nativo::sitio() = sitioAntes;
}

namespace {
// Whether the entry, as drawn now, looks the same as without the keyboard focus.
bool pareceSinFoco(ItemMenu* entrada) {
    const QImage ahora = entrada->grab().toImage();
    entrada->clearFocus();
    return entrada->grab().toImage() == ahora;
}
}  // namespace

// A click on a section may hand the focus on to a menu entry (the focused part of the old section goes away and
// Qt passes the focus along the chain); only the keyboard lights an entry's ring.
TEST(Marco, SoloElTecladoEnciendeElAnilloDeFoco) {
    ConMarco t;
    ASSERT_NE(t.marco, nullptr);
    auto entrada = [&](Seccion s) -> ItemMenu* {
        for (ItemMenu* i : t.marco->menu()->entradas())
            if (i->seccion() == s)
                return i;
        return nullptr;
    };
    ASSERT_NE(entrada(Seccion::inventario), nullptr);
    QTest::mouseClick(entrada(Seccion::inventario), Qt::LeftButton);
    ASSERT_TRUE(esperarQue([&] { return t.v.estado().seccion() == Seccion::inventario; }));
    prueba_widgets::asentar();
    // The hand-off as Qt does it when a focused widget is hidden.
    ItemMenu* tarvo = entrada(Seccion::tarvo);
    tarvo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tarvo->hasFocus());
    EXPECT_TRUE(pareceSinFoco(tarvo));

    // Tab from there onto the next entry that is not the selected one: now the ring shows.
    tarvo->setFocus(Qt::TabFocusReason);
    ItemMenu* conTab = nullptr;
    for (int i = 0; i < 10 && !conTab; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* e = qobject_cast<ItemMenu*>(QApplication::focusWidget());
        if (e && e->seccion() != Seccion::inventario)
            conTab = e;
    }
    ASSERT_NE(conTab, nullptr);
    EXPECT_FALSE(pareceSinFoco(conTab));
}

// The register and the inventory are built once: going back to them finds the same screen, with what was typed
// in it, brought up to date with what changed meanwhile; a hidden register takes no scan.
TEST(Marco, RegistroEInventarioSeGuardanYVuelvenAlDia) {
    prueba_tarvo::ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    Marco* m = s.v.esperar<Marco>();
    ASSERT_NE(m, nullptr);
    QPointer<PantallaTarvo> caja(s.t);
    s.escribir("mart");
    const auto irA = [&](Seccion sec) {
        s.estado().irA(sec);
        EXPECT_TRUE(esperarQue([&] { return m->pantallaSeccion() && m->pantallaSeccion()->isVisible() &&
                                            s.estado().seccion() == sec; }));
        s.asentar();
    };
    irA(Seccion::inventario);
    auto* inventario = qobject_cast<PantallaInventario*>(m->pantallaSeccion());
    ASSERT_NE(inventario, nullptr);
    QPointer<PantallaInventario> inv(inventario);
    ASSERT_TRUE(caja);
    EXPECT_TRUE(caja->isHidden());
    ASSERT_TRUE(esperarQue([&] { return inv->tabla() && inv->tabla()->lista()->cantidad() > 0; }));
    const int antes = inv->tabla()->lista()->cantidad();
    // A scanner's burst while the inventory is shown does not reach the register kept behind it.
    s.escanear(QStringLiteral("780990201") + QStringLiteral("0000"));  // the sample hammer's barcode
    EXPECT_TRUE(s.carrito().lineas.isEmpty());

    irA(Seccion::tarvo);
    EXPECT_EQ(m->pantallaSeccion(), caja.data());
    EXPECT_EQ(caja->buscar()->text(), "mart");
    EXPECT_TRUE(esperarQue([&] { return caja->buscar()->hasFocus(); }));
    // A product stored while the inventory is away shows when it comes back.
    Producto p;
    p.id = carrito::nuevoId();
    p.sku = s.pos().productos().codigoNuevo();
    p.nombre = "Producto guardado aparte";
    p.categoria = s.producto(QStringLiteral("EJ0201")).categoria;
    p.precio = 1000;
    s.pos().productos().guardar(p, *s.estado().usuario());
    s.estado().huboCambios();
    s.asentar();
    EXPECT_TRUE(AlcanceApp::apartada(inv));
    irA(Seccion::inventario);
    EXPECT_EQ(m->pantallaSeccion(), inv.data());
    EXPECT_FALSE(AlcanceApp::apartada(inv));
    EXPECT_TRUE(esperarQue([&] { return inv->tabla() && inv->tabla()->lista()->cantidad() == antes + 1; }));

    // Other sections are built anew each time.
    irA(Seccion::ventas);
    QPointer<QWidget> ventas = m->pantallaSeccion();
    irA(Seccion::tarvo);
    irA(Seccion::ventas);
    EXPECT_TRUE(esperarQue([&] { return ventas.isNull(); }));
}

// With motion on, the switch shows still images of the two screens over the new one, which is already in place
// with the focus; no screen is painted through an opacity effect, and the cover goes away at the end. What the
// cover saw is noted as it paints, so a slow machine that lets the whole switch pass between two checks still
// shows it.
class VistaDelCambio : public QObject {
public:
    explicit VistaDelCambio(Marco* m) : _m(m) { qApp->installEventFilter(this); }
    ~VistaDelCambio() override { qApp->removeEventFilter(this); }
    int cuadros = 0;
    bool conEfectos = false, geometriaDistinta = false, nuevaOculta = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("transicionSeccion")) {
            ++cuadros;
            auto* cubierta = static_cast<QWidget*>(o);
            QWidget* nueva = _m->pantallaSeccion();
            conEfectos = conEfectos || !_m->findChildren<QGraphicsEffect*>().isEmpty();
            nuevaOculta = nuevaOculta || !nueva || !nueva->isVisible();
            geometriaDistinta = geometriaDistinta || !nueva || cubierta->geometry() != nueva->geometry();
        }
        return false;
    }

private:
    Marco* _m;
};

// Switches animate while it lives (the tests otherwise run with reduced motion).
struct ConMovimiento {
    ConMovimiento() { Movimiento::forzarReducido(false); }
    ~ConMovimiento() { Movimiento::forzarReducido(true); }
};

namespace {
// Pixels that differ between two pictures, compared in one format; -1 when their sizes differ.
int pixelesDistintos(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (int fila = 0; fila < x.height(); ++fila)
        for (int col = 0; col < x.width(); ++col)
            n += x.pixel(col, fila) != y.pixel(col, fila);
    return n;
}
}  // namespace

// A frame built a piece at a time (behind the welcome's progress screen, its first paint rehearsed while hidden)
// is the same frame: once whole and shown it paints exactly as one built in one go, nothing shown that the
// register keeps hidden (the other pages of its right panel, the notices' place).
TEST(Marco, ArmadoPorPiezasSePintaIgualQueEntero) {
    RelojFijoApp reloj(QDateTime::currentMSecsSinceEpoch());  // the bar's clock shows the same minute in both
    ConMarco c({1366, 768});
    ASSERT_NE(c.marco, nullptr);
    EstadoApp& e = c.v.estado();
    e.irA(Seccion::tarvo);
    c.v.w->hide();
    int piezas = 0;
    const auto imagen = [&](bool porPiezas) {
        QWidget ventana;
        ventana.resize(1366, 768);
        ventana.show();
        Marco* m = porPiezas ? new Marco(e, Marco::PorPiezas{}, &ventana) : new Marco(e, &ventana);
        m->setGeometry(ventana.rect());
        while (!m->entero() && m->construirPieza())
            ++piezas;
        EXPECT_TRUE(m->entero());
        EXPECT_FALSE(m->isVisible());
        m->show();
        prueba_widgets::asentar();
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();  // no caret blinking in one picture and not in the other
        prueba_widgets::asentar();
        return m->grab().toImage();
    };
    const QImage entero = imagen(false);
    EXPECT_EQ(piezas, 0);
    const QImage porPiezas = imagen(true);
    EXPECT_GT(piezas, 3);  // it really was built in several calls
    ASSERT_EQ(entero.size(), porPiezas.size());
    EXPECT_EQ(pixelesDistintos(entero, porPiezas), 0);
}

namespace {
// A till on a fixed clock whose window is hidden, for frames built by pieces in windows of their own, with a
// product to put in the sale.
struct AnteEnsayo {
    explicit AnteEnsayo(qint64 ahora) : reloj(ahora) {
        if (!s.t)
            return;
        s.v.w->hide();
        productos = s.estado().pos().productos().buscar(1, QString(), std::nullopt);
    }
    bool listo() const { return s.t && !productos.isEmpty(); }
    void agregarAlCarrito() {
        Carrito carro = s.estado().carrito();
        carro.agregar(productos.first());
        s.estado().ponerCarrito(carro);
    }
    RelojFijoApp reloj;
    prueba_tarvo::ConTarvo s{QSize(1366, 768)};
    QList<Producto> productos;
};
}  // namespace

// The image of the rehearsed first paint is the frame as it shows once whole (the switch fades it in and then
// uncovers the frame itself): with nothing changed, or only the clock's minute (painted again into it), it equals
// the shown frame pixel for pixel, and after a change told once it was painted (a product put in the sale) it is
// not given at all, so no stale image is faded in.
TEST(Marco, ElEnsayoEsElMarcoComoSeVeONoSeUsa) {
    const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
    AnteEnsayo a(ahora);
    ASSERT_TRUE(a.listo());
    EstadoApp& e = a.s.estado();
    enum class Tras { nada, minuto, cambio };
    for (const Tras tras : {Tras::nada, Tras::minuto, Tras::cambio}) {
        const bool cambio = tras == Tras::cambio;
        SCOPED_TRACE(cambio ? "con un cambio tras el ensayo" : tras == Tras::minuto ? "con otro minuto" : "sin cambios");
        HoraChile::reloj = [ahora] { return QDateTime::fromMSecsSinceEpoch(ahora, QTimeZone::utc()); };
        QWidget ventana;
        ventana.resize(1366, 768);
        ventana.show();
        auto* m = new Marco(e, Marco::PorPiezas{}, &ventana);
        m->setGeometry(ventana.rect());
        while (m->construirPieza()) {
        }
        if (tras == Tras::minuto) {
            // The clock shows the new minute as the frame is shown: the image has it too.
            HoraChile::reloj = [ahora] { return QDateTime::fromMSecsSinceEpoch(ahora + 60000, QTimeZone::utc()); };
        }
        if (cambio)
            a.agregarAlCarrito();
        m->show();
        const QPixmap ensayo = m->tomarEnsayo();
        if (tras == Tras::minuto) {
            RelojChile* rel = m->findChild<RelojChile*>();
            ASSERT_NE(rel, nullptr);
            EXPECT_EQ(rel->hora(), HoraChile::hora(ahora + 60000));
            EXPECT_NE(rel->hora(), HoraChile::hora(ahora));
        }
        prueba_widgets::asentar();
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();  // the focus is painted again at the switch
        prueba_widgets::asentar();
        if (cambio) {
            EXPECT_TRUE(ensayo.isNull());
            e.ponerCarrito(Carrito{});
            continue;
        }
        ASSERT_FALSE(ensayo.isNull());
        EXPECT_EQ(pixelesDistintos(m->grab().toImage(), ensayo.toImage()), 0);
        EXPECT_TRUE(m->tomarEnsayo().isNull()) << "la imagen se entrega una sola vez";
    }
}

// A change told while the first paint is rehearsed (a product put in the sale between two of its bands) starts the
// rehearsal again: the image is still given, and it is the frame as it shows with the change, pixel for pixel.
TEST(Marco, UnCambioDuranteElEnsayoLoRehace) {
    AnteEnsayo a(QDateTime::currentMSecsSinceEpoch());
    ASSERT_TRUE(a.listo());
    EstadoApp& e = a.s.estado();
    const auto piezas = [&](int cambioTrasPieza) {
        QWidget ventana;
        ventana.resize(1366, 768);
        ventana.show();
        auto* m = new Marco(e, Marco::PorPiezas{}, &ventana);
        m->setGeometry(ventana.rect());
        int n = 0;
        while (m->construirPieza())
            if (++n == cambioTrasPieza)
                a.agregarAlCarrito();
        m->show();
        const QPixmap ensayo = m->tomarEnsayo();
        prueba_widgets::asentar();
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();  // the focus is painted again at the switch
        prueba_widgets::asentar();
        if (cambioTrasPieza > 0) {
            EXPECT_FALSE(e.carrito().vacio());
            EXPECT_FALSE(ensayo.isNull());
            if (!ensayo.isNull()) {
                EXPECT_EQ(pixelesDistintos(m->grab().toImage(), ensayo.toImage()), 0);
            }
        }
        e.ponerCarrito(Carrito{});
        return n;
    };
    const int todas = piezas(0);
    ASSERT_GT(todas, 10);
    // The rehearsal's bands are the last pieces: the change comes between two of them.
    EXPECT_GT(piezas(todas - 4), todas) << "el ensayo no se hizo de nuevo";
}

TEST(Marco, ElCambioDeSeccionSeDibujaConImagenes) {
    prueba_tarvo::ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    Marco* m = s.v.esperar<Marco>();
    ASSERT_NE(m, nullptr);
    ConMovimiento movimiento;
    for (const Seccion sec : {Seccion::ventas, Seccion::tarvo}) {
        VistaDelCambio vista(m);
        s.estado().irA(sec);
        ASSERT_TRUE(esperarQue([&] { return vista.cuadros > 0 && m->findChild<QWidget*>("transicionSeccion") == nullptr; }))
            << static_cast<int>(sec);
        EXPECT_FALSE(vista.conEfectos);
        EXPECT_FALSE(vista.nuevaOculta);
        EXPECT_FALSE(vista.geometriaDistinta);
        EXPECT_EQ(m->pantallaSeccion()->objectName(), QString("seccion_%1").arg(static_cast<int>(sec)));
    }
    EXPECT_EQ(m->pantallaSeccion(), s.t);
    EXPECT_TRUE(esperarQue([&] { return s.t->buscar()->hasFocus(); }));
}

// A kept screen comes back from its image as it was left: the switch's first frame is painted before the screen
// reads what changed meanwhile, and then the screen shows it (a price changed while the history was shown), the
// switch drawing the screen's new image to its end.
TEST(Marco, ElRegistroVuelveDesdeSuImagenYSeLeeTrasElPrimerCuadro) {
    prueba_tarvo::ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    Marco* m = s.v.esperar<Marco>();
    ASSERT_NE(m, nullptr);
    ConMovimiento movimiento;
    QPointer<PantallaTarvo> caja(s.t);
    const auto tarjeta = [&caja]() -> TarjetaProducto* {
        const QList<TarjetaProducto*> t = caja ? caja->tarjetas() : QList<TarjetaProducto*>();
        return t.isEmpty() ? nullptr : t.first();
    };
    ASSERT_TRUE(esperarQue([&] { return tarjeta() != nullptr; }));
    const QString sku = tarjeta()->producto().sku;
    for (const qint64 precio : {7770, 8880}) {
        s.estado().irA(Seccion::ventas);
        ASSERT_TRUE(esperarQue([&] { return m->transicion() == nullptr && caja->isHidden(); }));
        Producto p = s.producto(sku);
        p.precio = precio;
        s.pos().productos().guardar(p, *s.estado().usuario());
        s.estado().huboCambios();
        s.asentar();

        // Whether the register had read the change when the switch's first frame was painted.
        struct PrimerCuadro : QObject {
            QPointer<PantallaTarvo> caja;
            std::optional<bool> apartada;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("transicionSeccion") && !apartada)
                    apartada = AlcanceApp::apartada(caja);
                return false;
            }
        } primero;
        primero.caja = caja;
        qApp->installEventFilter(&primero);
        s.estado().irA(Seccion::tarvo);
        ASSERT_TRUE(esperarQue([&] { return primero.apartada.has_value(); })) << precio;
        qApp->removeEventFilter(&primero);
        EXPECT_TRUE(*primero.apartada) << precio;
        ASSERT_TRUE(esperarQue([&] {
            TarjetaProducto* t = tarjeta();
            return t && t->producto().sku == sku && t->producto().precio == precio && !AlcanceApp::apartada(caja);
        })) << precio;
        EXPECT_EQ(m->pantallaSeccion(), caja.data());
        ASSERT_TRUE(esperarQue([&] { return m->transicion() == nullptr; }));
    }
}

// The switch's images are the screens as a person sees them, though they are painted into images used before:
// its first frame shows the old screen as it was left (never a dialog that closed in that same moment), and its
// last one the kept screen as it reads after its refresh (a line put in the cart while it was away), whole and in
// place, even though that image is painted a band at a time between frames.
TEST(Marco, LasImagenesDelCambioSonLasPantallasComoSeVen) {
    prueba_tarvo::ConTarvo s;
    ASSERT_NE(s.t, nullptr);
    Marco* m = s.v.esperar<Marco>();
    ASSERT_NE(m, nullptr);
    ConMovimiento movimiento;
    const int parpadeo = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // a steady text cursor, the same in every image
    const auto quieto = [&] {
        EXPECT_TRUE(esperarQue([&] { return m->transicion() == nullptr; }));
        s.asentar();
    };
    // What a frame shows of an image: the image over the area's background.
    const auto comoSeVe = [](const QImage& imagen, const QColor& fondo) {
        QImage r(imagen.size(), QImage::Format_ARGB32_Premultiplied);
        r.fill(fondo);
        QPainter p(&r);
        p.drawImage(0, 0, imagen);
        return r;
    };
    const auto pantalla = [&] { return m->pantallaSeccion()->grab().toImage(); };
    const auto cuadroEn = [&](int ms) {
        TransicionSeccion* t = m->transicion();
        t->ponerMs(ms);
        return t->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    struct Caso {
        Seccion desde, hacia;
        bool dialogoRecienCerrado, lineaAlCarro;
    };
    QImage registroAlDejarlo;
    for (const Caso& c : {Caso{Seccion::tarvo, Seccion::inventario, false, false},
                          Caso{Seccion::inventario, Seccion::tarvo, false, true},
                          Caso{Seccion::tarvo, Seccion::inventario, true, false},
                          Caso{Seccion::inventario, Seccion::tarvo, true, true}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.hacia) << (c.dialogoRecienCerrado ? " tras un diálogo" : ""));
        if (s.estado().seccion() != c.desde)
            s.estado().irA(c.desde);
        quieto();
        ASSERT_EQ(s.estado().seccion(), c.desde);
        if (c.lineaAlCarro) {  // read by the register only as it comes back
            Carrito carro = s.carrito();
            carro.agregar(s.producto(QStringLiteral("EJ0201")));
            s.estado().ponerCarrito(carro);
            s.asentar();
        }
        const QImage vieja = pantalla();
        if (c.desde == Seccion::tarvo)
            registroAlDejarlo = vieja;
        QPointer<Dialogo> d;
        if (c.dialogoRecienCerrado) {
            d = new Dialogo(m, QStringLiteral("Un aviso"), true, 360);
            d->open();
            ASSERT_TRUE(esperarQue([&] { return d->isVisible(); }));
            s.asentar();  // painted on the window
        }
        // The switch is held at its first frame as soon as it paints, however slow the machine; from there on the
        // screens move no more on their own (the cart's new line would flash), so the new one's looks stay put.
        struct Detener : QObject {
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    if (auto* t = qobject_cast<TransicionSeccion*>(o); t && !detenidas.contains(t)) {
                        detenidas << t;
                        t->ponerMs(0);
                        Movimiento::forzarReducido(true);
                    }
                return false;
            }
            QList<QObject*> detenidas;
        } detener;
        qApp->installEventFilter(&detener);
        Movimiento::forzarReducido(false);
        if (d)
            d->cerrar(0);  // the switch comes in this same turn, before the window paints again
        s.estado().irA(c.hacia);
        ASSERT_TRUE(esperarQue([&] { return m->transicion() != nullptr && !detener.detenidas.isEmpty(); }));
        qApp->removeEventFilter(&detener);
        const QColor fondo = m->transicion()->palette().color(QPalette::Window);
        EXPECT_TRUE(cuadroEn(0) == comoSeVe(vieja, fondo));
        const int fin = m->transicion()->duracion();
        // The last frame shows the new screen as it is once it has read the change, whole.
        EXPECT_TRUE(esperarQue([&] {
            if (!m->transicion() || AlcanceApp::apartada(m->pantallaSeccion()))
                return false;
            const QImage ultimo = cuadroEn(fin);
            return ultimo == comoSeVe(pantalla(), fondo) &&
                   (!c.lineaAlCarro || ultimo != comoSeVe(registroAlDejarlo, fondo));
        }));
        delete m->transicion();
    }
    QApplication::setCursorFlashTime(parpadeo);
}

// The inventory's first visit answers within a frame: the switch's first frame is painted before any of the screen
// is built, and the screen is built between the following frames. Whatever cuts that build short (the person
// choosing another section at once, the window resized) never leaves a half-built screen: the next visit, or the
// same one, shows the whole inventory with its products, and nothing of the half-built one stays behind.
TEST(Marco, ElInventarioSeArmaEntreLosCuadrosDelCambio) {
    struct Caso {
        const char* nombre;
        std::function<void(prueba_tarvo::ConTarvo&)> alPrimerCuadro;
        bool volver;  // the inventory chosen again once the cut is over
    };
    const Caso casos[] = {
        {"otra sección enseguida", [](prueba_tarvo::ConTarvo& s) { s.estado().irA(Seccion::ventas); }, true},
        {"ventana de otro tamaño", [](prueba_tarvo::ConTarvo& s) { s.v.w->resize(1600, 1000); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        prueba_tarvo::ConTarvo s;
        ASSERT_NE(s.t, nullptr);
        Marco* m = s.v.esperar<Marco>();
        ASSERT_NE(m, nullptr);
        ConMovimiento movimiento;
        const auto inventario = [m] { return qobject_cast<PantallaInventario*>(m->pantallaSeccion()); };
        // At the switch's first paint: whether the inventory was already whole, and the cut, in the turn right
        // after that paint, before the turn the switch gives to the screen's first pieces.
        struct AlPrimerCuadro : QObject {
            std::function<void()> cortar;
            std::function<bool()> entero;
            std::optional<bool> enteroAlPintar;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("transicionSeccion") &&
                    !enteroAlPintar) {
                    enteroAlPintar = entero();
                    QTimer::singleShot(0, qApp, cortar);
                }
                return false;
            }
        } primero;
        primero.cortar = [&] { c.alPrimerCuadro(s); };
        primero.entero = [&] { return inventario() && inventario()->isVisible(); };
        qApp->installEventFilter(&primero);
        s.estado().irA(Seccion::inventario);
        ASSERT_TRUE(esperarQue([&] { return primero.enteroAlPintar.has_value(); }));
        qApp->removeEventFilter(&primero);
        EXPECT_FALSE(*primero.enteroAlPintar);
        ASSERT_TRUE(esperarQue([&] { return m->transicion() == nullptr; }));
        if (c.volver) {
            ASSERT_EQ(s.estado().seccion(), Seccion::ventas);
            s.estado().irA(Seccion::inventario);
            ASSERT_TRUE(esperarQue([&] { return m->transicion() == nullptr && inventario(); }));
        }
        PantallaInventario* p = inventario();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(esperarQue([&] {
            return p->isVisible() && p->tabla() && p->tabla()->isVisible() && !p->conteo()->text().isEmpty() &&
                   m->findChildren<PantallaInventario*>().size() == 1;
        }));
        EXPECT_EQ(p->geometry().size(), m->pantallaSeccion()->parentWidget()->size());
    }
}

// After a login the frame reads the lowest-price order into the page cache a stretch at a time, to its end.
TEST(Marco, LeeLaOrdenPorPrecioDespuesDeEntrar) {
    ConMarco c;
    ASSERT_NE(c.marco, nullptr);
    EXPECT_TRUE(esperarQue([&] { return c.marco->ordenPrecioLeido(); }));
}
}  // namespace test_marco
