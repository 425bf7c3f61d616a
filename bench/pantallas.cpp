// The screens on the large till: each row sends a real key, click or wheel event to a screen shown offscreen and
// stops the clock when the screen has taken it and painted the changed part of the window once. Names are
// "pantalla_<what>/nuestro"; they have no floor, the goal of each is in docs/performance.md.
//   tarvo_bench_pantallas --datos <generated.sqlite> [Google Benchmark flags]
#include "comun.h"
#include "estado.h"
#include "pantallas/inventario.h"
#include "pantallas/tarvo.h"
#include "pantallas/ventas.h"
#include "pos.h"
#include "sync_supabase.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/lista_larga.h"
#include "escala.h"

#include <QAction>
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

#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString g_original;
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

// Times one input from the event to the painted frame.
template <typename F> void medir(benchmark::State& st, F&& entrada) {
    const auto t0 = std::chrono::steady_clock::now();
    entrada();
    asentar();
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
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
    for (auto _ : st) {
        QAction* a = entrada(i++);
        if (!a) {
            st.SkipWithError("el menú de orden no tiene entradas");
            return;
        }
        medir(st, [&] { a->trigger(); });
    }
    if (QAction* a = entrada(0))
        a->trigger();  // back to the first order
    asentar();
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

void inventarioRueda(benchmark::State& st) {
    Ventana v([] { return new PantallaInventario(estado()); });
    int n = 0;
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
        // A notch glides over several frames; the row counts the work of all of them (this thread's processor
        // time from the event to the end of the glide, every frame painted), which bounds any single frame.
        timespec t0{}, t1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
        QWheelEvent ev(punto, vista->mapToGlobal(punto), QPoint(), QPoint(0, sentido), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(lista, &ev);  // the list takes the wheel for its view
        asentar();
        while (lista->posicion().animando())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        asentar();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
        st.SetIterationTime(double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9);
        if (lista->desplazamiento() == antes) {
            st.SkipWithError(("la rueda no movió la lista (" + std::to_string(lista->desplazamientoMaximo()) + ")").c_str());
            return;
        }
    }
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

// A scanner types the 13 digits 10 ms apart and Enter: timed from the first digit to the painted cart line.
void cajaEscaneo(benchmark::State& st) {
    Ventana v([] { return new PantallaTarvo(estado()); });
    PantallaTarvo* t = caja(v);
    int k = 0;
    for (auto _ : st) {
        const QString codigo = banco::barrasDe(k++ * 7919 % 90000);
        t->buscar()->setFocus();
        medir(st, [&] {
            g_ms += 1000;
            for (QChar c : codigo) {
                tecla(QApplication::focusWidget(), teclaDe(c), QString(c), g_ms);
                g_ms += 10;
                QCoreApplication::processEvents();
            }
            tecla(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"), g_ms);
        });
        if (estado().carrito().lineas.isEmpty())
            st.SkipWithError("el código no llegó al carro");
        estado().ponerCarrito(Carrito());
        t->refrescar();
        asentar();
    }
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

void registrar() {
    using benchmark::kMillisecond;
    auto fila = [](const char* nombre, void (*f)(benchmark::State&)) {
        return benchmark::RegisterBenchmark((std::string("pantalla_") + nombre + "/nuestro").c_str(), f)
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
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char*> resto{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--datos" && i + 1 < argc)
            g_original = QString::fromLocal8Bit(argv[++i]);
        else
            resto.push_back(argv[i]);
    }
    if (g_original.isEmpty() || !QFile::exists(g_original)) {
        std::fprintf(stderr, "uso: tarvo_bench_pantallas --datos <archivo.sqlite generado> [opciones de Google Benchmark]\n");
        return 2;
    }
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/tarvo-pantallas-XXXXXX"));
    g_tmp = &tmp;
    g_copia = tmp.filePath(QStringLiteral("tarvo.sqlite"));
    if (!QFile::copy(g_original, g_copia)) {
        std::fprintf(stderr, "no se pudo copiar %s\n", qPrintable(g_original));
        return 1;
    }
    tema::instalar(app);
    Escala::instancia().poner(1.0);
    Escala::instancia().ponerTexto(1.0);
    estado();  // opened once before any row: a file from an older build gets the till's own indexes here, untimed
    registrar();
    int n = int(resto.size());
    benchmark::Initialize(&n, resto.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_estado)
        g_estado->dispose();
    g_estado.reset();
    return 0;
}
