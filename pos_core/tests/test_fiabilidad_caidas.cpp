// The till is switched off in the middle of selling: a child process confirms sales on a file in a loop and is
// killed with SIGKILL at random moments. After every kill the file must open, pass SQLite's check and hold
// only whole sales: folios without gaps, every sale with its lines, payment, stock movements and one outbox
// row, and each product's stock equal to the sum of its movements.
#include "esperar.h"
#include "apoyo_fiabilidad.h"
#include "apoyo_reloj.h"
#include "carrito.h"
#include "db/base_local.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/ventas.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

const char* const kVariableHijo = "TARVO_CAIDAS_BASE";
const Usuario kAdmin{QStringLiteral("u-admin"), QStringLiteral("Ana"), Rol::admin};
const Usuario kCajero{QStringLiteral("u-caja"), QStringLiteral("Carlos"), Rol::cajero};

qint64 uno(BaseLocal& b, const char* sql) {
    Sentencia s(b.db(), sql);
    s.paso();
    return s.esNulo(0) ? 0 : s.entero(0);
}

void prepararTienda(const QString& ruta) {
    auto base = BaseLocal::abrir(ruta);
    RepoProductos productos(*base);
    const struct {
        const char* sku;
        const char* nombre;
        qint64 precio;
        qint64 stock;
        Unidad unidad;
    } datos[] = {
        {"A1", "Arroz", 1290, 500000, Unidad::unid()}, {"Q1", "Queso", 8990, 80000, Unidad::kilo()},
        {"L1", "Leche", 1100, 300000, Unidad::unid()}, {"P1", "Pan", 2200, 90000, Unidad::kilo()},
        {"B1", "Bebida", 1800, 0, Unidad::unid()},  // sold below zero, which a sale may do
    };
    for (const auto& d : datos) {
        Producto p;
        p.id = carrito::nuevoId();
        p.sku = QString::fromUtf8(d.sku);
        p.nombre = QString::fromUtf8(d.nombre);
        p.precio = d.precio;
        p.stockMilesimas = d.stock;
        p.unidad = d.unidad;
        productos.guardar(p, kAdmin);
    }
    RepoTurnos(*base).abrir(50000, kAdmin);
}

// Everything a kill must never break. Returns the number of confirmed sales.
qint64 revisar(const QString& ruta, int ronda) {
    auto base = BaseLocal::abrir(ruta);
    EXPECT_EQ(fiabilidad::integridad(base->db()), QStringLiteral("ok")) << "ronda " << ronda;
    EXPECT_EQ(fiabilidad::clavesRotas(base->db()), 0) << "ronda " << ronda;

    const qint64 ventas = uno(*base, "SELECT COUNT(*) FROM ventas WHERE estado = 'confirmada'");
    const qint64 ultimo = base->leerConfig(QStringLiteral("ultimo_folio")).value_or(QStringLiteral("0")).toLongLong();
    EXPECT_EQ(uno(*base, "SELECT COUNT(DISTINCT folio) FROM ventas WHERE estado = 'confirmada'"), ventas);
    EXPECT_EQ(uno(*base, "SELECT MAX(folio) FROM ventas WHERE estado = 'confirmada'"), ultimo) << "ronda " << ronda;
    EXPECT_EQ(ventas, ultimo) << "folios con huecos, ronda " << ronda;

    const struct {
        const char* que;
        const char* sql;
    } sinFaltas[] = {
        {"venta sin líneas", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' "
                             "AND NOT EXISTS (SELECT 1 FROM venta_items i WHERE i.venta_id = v.id)"},
        {"venta sin pago", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' "
                           "AND NOT EXISTS (SELECT 1 FROM pagos p WHERE p.venta_id = v.id)"},
        {"línea sin movimiento", "SELECT COUNT(*) FROM venta_items i JOIN ventas v ON v.id = i.venta_id "
                                 "WHERE v.estado = 'confirmada' AND NOT EXISTS (SELECT 1 FROM movimientos_stock m WHERE m.tipo = 'venta' AND m.referencia_id = i.venta_id AND m.producto_id = i.producto_id)"},
        {"movimiento sin venta", "SELECT COUNT(*) FROM movimientos_stock m WHERE m.tipo = 'venta' AND NOT EXISTS "
                                 "(SELECT 1 FROM ventas v WHERE v.id = m.referencia_id)"},
        {"venta sin una fila de envío", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' AND (SELECT COUNT(*) "
                                        "FROM sync_outbox o WHERE o.tipo = 'venta' AND o.entidad_id = v.id) <> 1"},
        {"fila de envío sin venta", "SELECT COUNT(*) FROM sync_outbox o WHERE o.tipo = 'venta' AND NOT EXISTS "
                                    "(SELECT 1 FROM ventas v WHERE v.id = o.entidad_id)"},
        {"stock distinto de sus movimientos",
         "SELECT COUNT(*) FROM productos p WHERE stock_milesimas <> (SELECT COALESCE(SUM(delta_milesimas), 0) "
         "FROM movimientos_stock m WHERE m.producto_id = p.id)"},
    };
    for (const auto& c : sinFaltas)
        EXPECT_EQ(uno(*base, c.sql), 0) << c.que << ", ronda " << ronda;
    base->cerrar();
    return ventas;
}

// The body of the child process (run by the test below through this same executable).
TEST(Caidas, ProcesoHijo) {
    const QString ruta = qEnvironmentVariable(kVariableHijo);
    if (ruta.isEmpty())
        GTEST_SKIP() << "solo corre como proceso hijo de Caidas.VentasSobrevivenAUnCorteBrusco";
    auto base = BaseLocal::abrir(ruta);
    RepoProductos productos(*base);
    RepoVentas ventas(*base);
    QList<Producto> lista = productos.buscar(100);
    ASSERT_FALSE(lista.isEmpty());
    std::printf("listo\n");
    std::fflush(stdout);
    auto* azar = QRandomGenerator::global();
    const MedioPago medios[] = {MedioPago::efectivo, MedioPago::tarjeta, MedioPago::transferencia};
    for (;;) {
        Carrito c;
        const int lineas = 1 + static_cast<int>(azar->bounded(3));
        for (int i = 0; i < lineas; ++i) {
            const Producto& p = lista[azar->bounded(lista.size())];
            c.agregar(p, p.unidad.decimales ? 1 + azar->bounded(2500) : 1000 * (1 + azar->bounded(3)));
        }
        const MedioPago m = medios[azar->bounded(3)];
        if (azar->bounded(4) == 0)
            ventas.guardarPendiente(c, kCajero);  // a parked sale that the confirmation must drop
        const Venta v =
            ventas.confirmar(c, m, m == MedioPago::efectivo ? std::optional<qint64>(10000000) : std::nullopt, true, kCajero);
        // Told only after the commit returned: the parent holds the file to every folio it read here.
        std::printf("folio %lld\n", static_cast<long long>(v.folio.value_or(0)));
        std::fflush(stdout);
    }
}

TEST(Caidas, VentasSobrevivenAUnCorteBrusco) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("tarvo.db"));
    prepararTienda(ruta);
    auto* azar = QRandomGenerator::global();
    constexpr int kRondas = 20;
    qint64 ventas = 0;
    int cortesDuranteVentas = 0;
    for (int ronda = 1; ronda <= kRondas; ++ronda) {
        QProcess hijo;
        QByteArray salida;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVariableHijo), ruta);
        hijo.setProcessEnvironment(env);
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Caidas.ProcesoHijo")});
        ASSERT_TRUE(hijo.waitForStarted(pruebas::limiteEsperaMs));
        if (ronda % 4 == 0) {
            // Now and then the cut comes while the file is being opened (and a torn journal recovered).
            QThread::msleep(azar->bounded(200));
        } else {
            // Wait for the first sale of this run, so that the cut falls while sales are being written
            // however slow the disk is today, then let it sell a little more.
            while (!salida.contains("folio ") && hijo.state() == QProcess::Running && hijo.waitForReadyRead(pruebas::limiteEsperaMs))
                salida += hijo.readAllStandardOutput();
            ASSERT_TRUE(salida.contains("folio ")) << "ronda " << ronda << ": " << salida.constData();
            QThread::msleep(azar->bounded(120));
            ++cortesDuranteVentas;
        }
        ASSERT_EQ(hijo.state(), QProcess::Running) << "el proceso hijo terminó solo en la ronda " << ronda;
        ::kill(static_cast<pid_t>(hijo.processId()), SIGKILL);
        ASSERT_TRUE(hijo.waitForFinished(pruebas::limiteEsperaMs));
        EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);
        salida += hijo.readAllStandardOutput();
        qint64 avisado = 0;
        for (const QByteArray& linea : salida.split('\n'))
            if (linea.startsWith("folio "))
                avisado = std::max(avisado, linea.mid(6).toLongLong());

        const qint64 ahora = revisar(ruta, ronda);
        EXPECT_GE(ahora, ventas) << "se perdieron ventas confirmadas en la ronda " << ronda;
        EXPECT_GE(ahora, avisado) << "una venta dada por confirmada no quedó en el archivo, ronda " << ronda;
        ventas = ahora;
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(ventas, 0) << "el proceso hijo no alcanzó a vender";
    if (!::testing::Test::HasFailure())
        fiabilidad::anotarCifra(QStringLiteral("caidas"),
                QStringLiteral("cortes bruscos (SIGKILL): %1 sobrevividos (%2 mientras vendía), %3 ventas confirmadas "
                               "intactas, folios sin huecos")
                    .arg(kRondas)
                    .arg(cortesDuranteVentas)
                    .arg(ventas));
}

}  // namespace
