// The screens on the large till: each row sends a real key, click or wheel event to a screen shown offscreen and
// stops the clock when the screen has taken it and painted the changed part of the window once. Names are
// "pantalla_<what>/nuestro"; they have no floor, the goal of each is in docs/performance.md.
//   tarvo_bench_pantallas --datos <generated.sqlite> [Google Benchmark flags]
#include "comun.h"
#include "db/ajustes.h"
#include "estado.h"
#include "pantallas/inventario/inventario.h"
#include "pantallas/arranque/bienvenida.h"
#include "pantallas/marco/marco.h"
#include "pantallas/arranque/tarvo_app.h"
#include "pantallas/caja/tarvo.h"
#include "pantallas/ventas/ventas.h"
#include "pos.h"
#include "rubros.h"
#include "widgets/fundido.h"
#include "sync_supabase.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/lista_larga.h"
#include "escala.h"

#include <QAction>
#include <QCalendarWidget>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

QString g_copia;
QTemporaryDir* g_tmp = nullptr;
std::unique_ptr<EstadoApp> g_estado;
const Usuario kAdmin{QStringLiteral("u-admin"), QStringLiteral("Administrador"), Rol::admin};

EstadoApp& estado() {
    if (!g_estado) {
        g_estado = std::make_unique<EstadoApp>(Pos::abrir(g_copia), g_tmp->path(), QStringLiteral("12345678"), nullptr,
                                               std::make_shared<AlmacenMemoria>());
        g_estado->entrar(kAdmin);
        if (!g_estado->pos().turnos().abierto())
            g_estado->pos().turnos().abrir(20000, kAdmin);
    }
    return *g_estado;
}

// The frame after an input: what the input posted (layouts, rows to delete, the update request that paints the
// changed part of the window) runs until nothing is left.
void asentar() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A full-HD window holding one screen.
struct Ventana {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    explicit Ventana(const std::function<QWidget*()>& pantalla) {
        auto* l = new QVBoxLayout(w.get());
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(pantalla());
        w->resize(1920, 1080);
        w->show();
        asentar();
    }
};

// This thread's processor time, in seconds. On a shared machine the wall time of a row swings with the load;
// the processor time of the same span much less, so each row prints it beside the wall time (`cpu_hilo_ms`).
double cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double g_cpuFila = 0;  // the processor time of the timed spans of the row running now

// Times one input from the event to the painted frame.
template <typename F> void medir(benchmark::State& st, F&& entrada) {
    const double c0 = cpu();
    const auto t0 = std::chrono::steady_clock::now();
    entrada();
    asentar();
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    g_cpuFila += cpu() - c0;
}

ulong g_ms = 1000000;  // the clock of the key events
void tecla(QWidget* destino, int key, const QString& texto, ulong cuando) {
    QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, texto);
    ev.setTimestamp(cuando);
    QApplication::sendEvent(destino, &ev);
    QKeyEvent suelta(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    suelta.setTimestamp(cuando + 1);
    QApplication::sendEvent(destino, &suelta);
}
int teclaDe(QChar c) { return c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A'); }

// ---- inventory --------------------------------------------------------------------------------------------------
void inventarioAbrir(benchmark::State& st) {
    estado();
    for (auto _ : st) {
        std::unique_ptr<Ventana> v;
        medir(st, [&] { v = std::make_unique<Ventana>([] { return new PantallaInventario(estado()); }); });
        v.reset();
        asentar();
    }
}

PantallaInventario* inventario(Ventana& v) { return v.w->findChild<PantallaInventario*>(); }

void inventarioOrden(benchmark::State& st) {
    Ventana v([] { return new PantallaInventario(estado()); });
    QMenu* menu = inventario(v)->menuOrden();
    // The menu makes its five entries as it opens (untimed); the click on one is timed.
    const auto entrada = [menu](int i) {
        Q_EMIT menu->aboutToShow();
        const QList<QAction*> acciones = menu->actions();
        return acciones.isEmpty() ? nullptr : acciones[i % acciones.size()];
    };
    int i = 1;
    // The first change to the lowest price, printed beside the row: the first use of its order index.
    double primeraPorPrecio = -1;
    for (auto _ : st) {
        QAction* a = entrada(i++);
        if (!a) {
            st.SkipWithError("el menú de orden no tiene entradas");
            return;
        }
        const bool porPrecio = primeraPorPrecio < 0 && a->objectName() == QLatin1String("orden_precioMenor");
        const auto t0 = std::chrono::steady_clock::now();
        medir(st, [&] { a->trigger(); });
        if (porPrecio)
            primeraPorPrecio = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (primeraPorPrecio >= 0)
        st.counters["fase_primera_por_precio"] = primeraPorPrecio * 1e3;
    if (QAction* a = entrada(0))
        a->trigger();  // back to the first order
    asentar();
    // The same first change after the frame's idle warm-up of that order (untimed but for its longest step, the
    // processor time one stretch takes between two frames): the connection's cache emptied, the index read a
    // stretch at a time as the frame does after a login, then the change timed.
    estado().pos().base().db()->ejecutar("PRAGMA shrink_memory;");
    PasoCalentar paso;
    double pasoMasLargo = 0;
    while (!paso.fin) {
        const double c0 = cpu();
        calentarOrdenes(estado().pos().base().db(), paso, Marco::kCalentarFilas);
        pasoMasLargo = std::max(pasoMasLargo, cpu() - c0);
    }
    QAction* precio = nullptr;
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("orden_precioMenor"))
            precio = a;
    if (precio) {
        const auto t0 = std::chrono::steady_clock::now();
        precio->trigger();
        asentar();
        st.counters["fase_primera_por_precio_tras_calentar"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3;
        st.counters["fase_calentar_paso_mas_largo"] = pasoMasLargo * 1e3;
        if (QAction* a = entrada(0))
            a->trigger();
        asentar();
    }
}

void inventarioStockBajo(benchmark::State& st) {
    Ventana v([] { return new PantallaInventario(estado()); });
    QPushButton* chip = inventario(v)->chipStockBajo();
    for (auto _ : st)
        medir(st, [&] { chip->click(); });
    if (chip->isChecked())
        chip->click();
    asentar();
}

// A notch glides over about 150 ms, a step at each tick of the animation clock. The row is the processor time
// from the event to the glide's first frame painted (the event's own work, the first step and its paint); the
// longest single frame of the glide (a step and its paint) and the whole glide are printed beside it. Waiting for a tick is not
// counted: it is the clock's pace, not work.
void inventarioRueda(benchmark::State& st) {
    Ventana v([] { return new PantallaInventario(estado()); });
    int n = 0;
    double peor = 0, glides = 0;
    for (auto _ : st) {
        // The list shown now (a refresh may have put a new table in place of the first one).
        ListaLarga* lista = nullptr;
        for (ListaLarga* l : v.w->findChildren<ListaLarga*>(QStringLiteral("listaProductos")))
            if (l->isVisible())
                lista = l;
        if (!lista) {
            st.SkipWithError("no hay lista de productos");
            return;
        }
        QWidget* vista = lista->vista();
        const QPointF punto(vista->width() / 2.0, vista->height() / 2.0);
        // Down through the list and back up, so every notch moves it.
        const int sentido = (n++ / 200) % 2 ? 120 : -120;
        const double antes = lista->desplazamiento();
        const double t0 = cpu();
        QWheelEvent ev(punto, vista->mapToGlobal(punto), QPoint(), QPoint(0, sentido), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(lista, &ev);  // the list takes the wheel for its view
        asentar();
        // Frame by frame: the work since the last frame ends when the list has moved and is painted.
        double primero = -1, desde = cpu(), ultimo = lista->desplazamiento();
        while (lista->posicion().animando()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // sleeps until the next tick
            asentar();
            if (lista->desplazamiento() == ultimo)
                continue;
            ultimo = lista->desplazamiento();
            const double ahora = cpu();
            if (primero < 0)
                primero = ahora - t0;
            peor = std::max(peor, ahora - desde);
            desde = ahora;
        }
        glides += cpu() - t0;
        st.SetIterationTime(std::max(0.0, primero));
        if (lista->desplazamiento() == antes || primero < 0) {
            st.SkipWithError(("la rueda no movió la lista (" + std::to_string(lista->desplazamientoMaximo()) + ")").c_str());
            return;
        }
    }
    st.counters["fase_fotograma_mas_largo"] = peor * 1e3;
    st.counters["fase_deslizamiento_completo"] = glides * 1e3 / double(st.iterations());
}

// Types `texto` key by key into the field, timing each key; the field is emptied (untimed) after the last one.
// Only the span given to medir counts (manual time).
void teclear(benchmark::State& st, QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    int i = 0;
    for (auto _ : st) {
        const QChar c = texto[i];
        g_ms += 200;
        medir(st, [&] { tecla(campo, teclaDe(c), QString(c), g_ms); });
        if (++i == texto.size()) {
            i = 0;
            campo->clear();
            asentar();
        }
    }
    campo->clear();
    asentar();
}

void inventarioBuscar(benchmark::State& st) {
    Ventana v([] { return new PantallaInventario(estado()); });
    teclear(st, inventario(v)->busqueda(), st.range(0) ? banco::barrasDe(4242) : QStringLiteral("arroz"));
}

// ---- register ---------------------------------------------------------------------------------------------------
PantallaTarvo* caja(Ventana& v) { return v.w->findChild<PantallaTarvo*>(); }

void cajaBuscar(benchmark::State& st) {
    Ventana v([] { return new PantallaTarvo(estado()); });
    teclear(st, caja(v)->buscar(), QStringLiteral("arroz"));
}

// A scanner types the 13 digits 10 ms apart and Enter. The row is the Enter, from the key to the painted cart
// line: what the cashier waits for once the scanner beeps. The digits come before it, while the scanner is still
// sending; their own work (the first one searches like any typed key, the rest of the burst only waits for it to
// end) is printed beside the row, per scan.
void cajaEscaneo(benchmark::State& st) {
    Ventana v([] { return new PantallaTarvo(estado()); });
    PantallaTarvo* t = caja(v);
    const int productos = int(estado().pos().productos().contar());
    int k = 0;
    double digitos = 0;
    for (auto _ : st) {
        int i = int(k++ * 7919LL % productos);
        if (!banco::activoDe(i))
            i = (i + 1) % productos;
        const QString codigo = banco::barrasDe(i);
        t->buscar()->setFocus();
        g_ms += 1000;
        const auto d0 = std::chrono::steady_clock::now();
        for (QChar c : codigo) {
            tecla(QApplication::focusWidget(), teclaDe(c), QString(c), g_ms);
            g_ms += 10;
            asentar();
        }
        digitos += std::chrono::duration<double>(std::chrono::steady_clock::now() - d0).count();
        medir(st, [&] { tecla(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"), g_ms); });
        const QList<LineaVenta>& lineas = estado().carrito().lineas;
        if (lineas.size() != 1 || lineas.first().sku != banco::skuDe(i)) {
            st.SkipWithError("el código no dejó su línea en el carro");
            return;
        }
        estado().ponerCarrito(Carrito());
        t->refrescar();
        asentar();
    }
    st.counters["fase_digitos"] = digitos * 1e3 / double(st.iterations());
}

// ---- sales history ----------------------------------------------------------------------------------------------
void historialMes(benchmark::State& st) {
    Ventana v([] { return new PantallaVentas(estado()); });
    auto* h = v.w->findChild<PantallaVentas*>();
    int i = 0;
    for (auto _ : st) {
        const QDate desde(2026, i++ % 2 ? 9 : 10, 1);
        h->ponerDesde(desde);  // the first of the two picks (untimed); the month shows after the second
        asentar();
        medir(st, [&] { h->ponerHasta(desde.addMonths(1).addDays(-1)); });
    }
}

// ---- the frame: what a person sees between a click and the quiet screen ----------------------------------------
// Frames of a window: each repaint of it is one update request handled by the window. The end of each is taken
// as the application has delivered it (the wall clock for the first, this thread's processor time for all), after
// every event filter (the root's own watches the window's frames): the work between the ends of two frames is the
// later frame's, however many turns of the event loop it took and however many frames one turn painted.
class Cuadros;
Cuadros* g_cuadros = nullptr;
class Cuadros {
public:
    explicit Cuadros(QObject* ventana) : _ventana(ventana), _antes(g_cuadros) { g_cuadros = this; }
    ~Cuadros() { g_cuadros = _antes; }
    Cuadros(const Cuadros&) = delete;
    Cuadros& operator=(const Cuadros&) = delete;
    std::optional<std::chrono::steady_clock::time_point> primero;
    std::vector<double> fines;  // this thread's processor time at the end of each frame
    void entregado(QObject* o) {
        if (o != _ventana)
            return;
        if (!primero)
            primero = std::chrono::steady_clock::now();
        fines.push_back(cpu());
    }

private:
    QObject* _ventana;
    Cuadros* _antes;
};

// The bench's application: it tells the frames being followed when a window's update request has been delivered.
class AppBanco : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* o, QEvent* e) override {
        const bool cuadro = e->type() == QEvent::UpdateRequest;
        const bool r = QApplication::notify(o, e);
        if (cuadro && g_cuadros)
            g_cuadros->entregado(o);
        return r;
    }
};

// One input followed to the quiet window: the wall time to the first frame painted after it (the row), the
// processor time of that span, and the longest processor time between the ends of two frames until the window is
// quiet (nothing animating, no update pending), the work after the last frame counted as one more. Waiting for
// the animation clock's tick is not work and not counted.
struct Seguimiento {
    double primero = 0, primeroCpu = 0, peor = 0;
};
Seguimiento seguir(QWidget* ventana, const std::function<void()>& entrada, const std::function<bool()>& animando) {
    Cuadros cuadros(ventana);
    Seguimiento r;
    const double c0 = cpu();
    const auto t0 = std::chrono::steady_clock::now();
    entrada();
    asentar();
    for (int i = 0; i < 50 && cuadros.fines.empty(); ++i)  // a change posted further than one turn away
        asentar();
    r.primero = std::chrono::duration<double>(cuadros.primero.value_or(std::chrono::steady_clock::now()) - t0).count();
    r.primeroCpu = (cuadros.fines.empty() ? cpu() : cuadros.fines.front()) - c0;
    while (animando()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // sleeps until the next tick
        asentar();
    }
    asentar();
    std::vector<double> fines = std::move(cuadros.fines);
    if (fines.empty())
        return r;
    fines.push_back(cpu());
    for (size_t i = 1; i < fines.size(); ++i)
        r.peor = std::max(r.peor, fines[i] - fines[i - 1]);
    return r;
}

// The frame as shipped, fade included, on a full-HD window.
struct ConMarco {
    std::unique_ptr<Ventana> v;
    Marco* m = nullptr;
    explicit ConMarco(Seccion inicial = Seccion::ventas) {
        Movimiento::forzarReducido(false);
        estado().irA(inicial);
        v = std::make_unique<Ventana>([] { return new Marco(estado()); });
        m = v->w->findChild<Marco*>();
        esperarQuieto();
    }
    ~ConMarco() {
        v.reset();
        asentar();
        Movimiento::forzarReducido(std::nullopt);
    }
    void esperarQuieto() {
        while (m->transicion())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        asentar();
    }
    ItemMenu* entrada(Seccion s) const {
        for (ItemMenu* i : m->menu()->entradas())
            if (i->seccion() == s)
                return i;
        return nullptr;
    }
    Seguimiento ir(Seccion s) {
        ItemMenu* i = entrada(s);
        Marco* marco = m;
        return seguir(v->w.get(), [i] { i->click(); }, [marco] { return marco->transicion() != nullptr; });
    }
};

void anotar(benchmark::State& st, const Seguimiento& s, double& peor, double& cpuPrimero) {
    st.SetIterationTime(s.primero);
    g_cpuFila += s.primeroCpu;
    peor = std::max(peor, s.peor);
    cpuPrimero = std::max(cpuPrimero, s.primeroCpu);
}

// Menu → a section and back, alternately: the row is the chosen section's first frame; the longest frame of
// its fade and the first visit are printed under it. The frame opens on the register, as after a login, so the
// register's visits are returns to the screen the login built (what a person gets from the menu) and the
// inventory's first visit builds it.
//
// The inventory's first visit is printed twice: right after the frame opens (the row's own first visit), and in a
// frame opened again (the connection's cache emptied first) once the idle warm-up it starts has run to its end
// (the longest turn of the event loop meanwhile printed too), with the longest frame of that visit alone.
void marcoIr(benchmark::State& st) {
    const Seccion destino = st.range(0) ? Seccion::inventario : Seccion::tarvo;
    const Seccion otra = st.range(0) ? Seccion::tarvo : Seccion::ventas;
    {
        ConMarco c(Seccion::tarvo);
        if (destino == Seccion::tarvo) {
            c.ir(otra);
            c.esperarQuieto();
        }
        double peor = 0, cpuPrimero = 0, primeraVisita = -1;
        for (auto _ : st) {
            const Seguimiento s = c.ir(destino);
            if (c.m->pantallaSeccion() == nullptr || estado().seccion() != destino) {
                st.SkipWithError("el menú no cambió la sección");
                return;
            }
            if (primeraVisita < 0)
                primeraVisita = s.primero;
            anotar(st, s, peor, cpuPrimero);
            c.ir(otra);
        }
        st.counters["fase_cuadro_mas_largo"] = peor * 1e3;
        st.counters["fase_primer_cuadro_procesador_peor"] = cpuPrimero * 1e3;
        st.counters["fase_primera_visita"] = primeraVisita * 1e3;
    }
    if (destino != Seccion::inventario)
        return;
    asentar();
    estado().pos().base().db()->ejecutar("PRAGMA shrink_memory;");
    ConMarco c(Seccion::tarvo);
    // The frame's own warm-up, a step every 40 ms between its frames, to its end; the longest step's processor
    // time beside it.
    double pasoMasLargo = 0;
    while (!c.m->ordenPrecioLeido()) {
        const double c0 = cpu();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pasoMasLargo = std::max(pasoMasLargo, cpu() - c0);
    }
    asentar();
    const Seguimiento s = c.ir(destino);
    st.counters["fase_primera_visita_tras_calentar"] = s.primero * 1e3;
    st.counters["fase_cuadro_mas_largo_primera_tras_calentar"] = s.peor * 1e3;
    st.counters["fase_calentar_paso_mas_largo"] = pasoMasLargo * 1e3;
    c.ir(otra);
}

// The sales history of a month through its date dialog: "Hasta" opens the calendar (untimed), a day is
// chosen, and the row is "Aceptar" to the first frame of the new month; the longest frame until quiet beside.
void historialDialogo(benchmark::State& st) {
    ConMarco c;
    c.ir(Seccion::ventas);
    c.esperarQuieto();
    auto* h = c.m->findChild<PantallaVentas*>();
    if (!h) {
        st.SkipWithError("no hay historial");
        return;
    }
    double peor = 0, cpuPrimero = 0;
    int i = 0;
    for (auto _ : st) {
        const QDate desde(2026, i++ % 2 ? 9 : 10, 1);
        h->ponerDesde(desde);
        asentar();
        h->botonHasta()->click();
        asentar();
        QPushButton* aceptar = nullptr;
        QCalendarWidget* calendario = nullptr;
        for (Dialogo* d : Dialogo::abiertos(h))
            if (d->objectName() == QLatin1String("dialogoFecha")) {
                aceptar = d->findChild<QPushButton*>(QStringLiteral("botonAccion"));
                calendario = d->findChild<QCalendarWidget*>(QStringLiteral("calendario"));
            }
        if (!aceptar || !calendario) {
            st.SkipWithError("no se abrió el calendario");
            return;
        }
        calendario->setSelectedDate(desde.addMonths(1).addDays(-1));
        asentar();
        QWidget* ventana = c.v->w.get();
        const Seguimiento s = seguir(ventana, [aceptar] { aceptar->click(); },
                                     [h] { return !Dialogo::abiertos(h).isEmpty(); });
        anotar(st, s, peor, cpuPrimero);
    }
    st.counters["fase_cuadro_mas_largo"] = peor * 1e3;
    st.counters["fase_primer_cuadro_procesador_peor"] = cpuPrimero * 1e3;
}

// "Empezar a vender" on the large till, whose shop kind is not chosen yet: the root switcher shows the welcome to
// the logged-in administrator (on the register, where a login leaves the frame), a kind is chosen (untimed, a
// different one each time, so its categories are new) and the button is clicked. The row is the click to the
// first frame (the progress screen); the longest frame until the main frame is up and its fade over, and the
// whole wait, are printed beside it.
void empezarAVender(benchmark::State& st) {
    Movimiento::forzarReducido(false);
    double peor = 0, cpuPrimero = 0, completo = 0;
    int i = 0;
    for (auto _ : st) {
        ajustes::rubro.guardar(estado().pos().base(), std::nullopt);
        estado().irA(Seccion::tarvo);  // as the login before the welcome leaves it, whatever rows ran before
        Raiz* raiz = nullptr;
        Ventana v([&raiz] { return raiz = new Raiz(estado()); });
        auto* b = v.w->findChild<PantallaBienvenida*>();
        if (!b) {
            st.SkipWithError("no se mostró la bienvenida");
            break;
        }
        b->elegir(Rubro::todos()[i++ % Rubro::todos().size()].id);
        asentar();
        while (b->findChild<Fundido*>())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        asentar();
        QPushButton* boton = b->botonEmpezar();
        const auto t0 = std::chrono::steady_clock::now();
        const Seguimiento s = seguir(v.w.get(), [boton] { boton->click(); },
                                     [raiz] { return raiz->clave() != QLatin1String("marco") || raiz->fundido(); });
        completo += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        anotar(st, s, peor, cpuPrimero);
        if (RubroDeLaTienda::rubro(estado().pos()) == std::nullopt) {
            st.SkipWithError("no se guardó el rubro");
            break;
        }
    }
    Movimiento::forzarReducido(std::nullopt);
    st.counters["fase_cuadro_mas_largo"] = peor * 1e3;
    st.counters["fase_primer_cuadro_procesador_peor"] = cpuPrimero * 1e3;
    st.counters["fase_hasta_el_marco"] = completo * 1e3 / double(std::max<benchmark::IterationCount>(1, st.iterations()));
}

void registrar() {
    using benchmark::kMillisecond;
    auto fila = [](const char* nombre, void (*f)(benchmark::State&)) {
        const auto conCpu = [f](benchmark::State& st) {
            g_cpuFila = 0;
            f(st);
            if (g_cpuFila > 0 && st.iterations() > 0)
                st.counters["cpu_hilo_ms"] = g_cpuFila * 1e3 / double(st.iterations());
        };
        return benchmark::RegisterBenchmark((std::string("pantalla_") + nombre + "/nuestro").c_str(), conCpu)
            ->Unit(kMillisecond)
            ->UseManualTime();
    };
    fila("inventario_abrir", inventarioAbrir)->Iterations(10);
    fila("inventario_orden", inventarioOrden)->Iterations(20);
    fila("inventario_stock_bajo", inventarioStockBajo)->Iterations(20);
    fila("inventario_rueda", inventarioRueda)->Iterations(100);
    fila("inventario_tecla_palabra", inventarioBuscar)->Arg(0)->Iterations(20);
    fila("inventario_tecla_codigo", inventarioBuscar)->Arg(1)->Iterations(26);
    fila("caja_tecla_palabra", cajaBuscar)->Iterations(20);
    fila("caja_escaneo", cajaEscaneo)->Iterations(20);
    fila("historial_mes", historialMes)->Iterations(20);
    fila("marco_menu_a_tarvo", marcoIr)->Arg(0)->Iterations(10);
    fila("marco_menu_a_inventario", marcoIr)->Arg(1)->Iterations(10);
    fila("marco_historial_dialogo_mes", historialDialogo)->Iterations(10);
    fila("raiz_empezar_a_vender", empezarAVender)->Iterations(4);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppBanco app(argc, argv);
    banco::Datos datos;
    if (const int rc = banco::prepararDatos(argc, argv, "tarvo_bench_pantallas", datos))
        return rc;
    g_tmp = datos.carpeta.get();
    g_copia = datos.copia;
    tema::instalar(app);
    Escala::instancia().poner(1.0);
    Escala::instancia().ponerTexto(1.0);
    estado();  // opened once before any row: a file from an older build gets the till's own indexes here, untimed
    registrar();
    int n = int(datos.resto.size());
    benchmark::Initialize(&n, datos.resto.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_estado)
        g_estado->dispose();
    g_estado.reset();
    return 0;
}
