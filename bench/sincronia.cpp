// The cloud rows of the benchmarks, against the local stand-in of the shop's Supabase project.
// A sync pass of 1 000 product operations into the local stand-in of the shop's Supabase project
// (app/tests/nube/servidor_nube.py: PostgreSQL 15 running nube/esquema.sql behind Supabase's wire format).
//   ours:  MotorSync::sincronizar with DestinoSupabase draining 1 000 queued operations from the till's outbox
//          (batches read from SQLite, sent ten at a time, each batch's results recorded in one transaction).
//   floor: a bare QNetworkAccessManager posting the same 1 000 request bodies, with the same headers and the
//          same ten requests in flight at a time, to the same stand-in; nothing read or written locally.
// Both sides send envelopes with fresh operation ids every iteration, so the server does the same work for
// each (the same products upserted and one new operation row each).
#include "sincronia.h"

#include "apoyo_nube.h"
#include "db/ajustes.h"
#include "esperar.h"
#include "pos.h"
#include "sync/motor.h"
#include "sync_supabase.h"
#include "tiempo.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace banco {
namespace {

const QString kCorreo = QStringLiteral("banco@tienda.cl");
const QString kClave = QStringLiteral("clave-de-banco");
constexpr int kOperaciones = 1000;
constexpr int kEnVuelo = ColaSync::kTamanoLote;

std::function<Pos&()> g_pos;

struct Nube {
    std::unique_ptr<NubePrueba> nube;
    QString porque;
    QString token;  // the bare client's session
    QString idDueno;  // the account's user id, for the owner's reading
    bool ventasCargadas = false;
};
std::unique_ptr<Nube> g_nube;

Nube& nube() {
    if (!g_nube) {
        g_nube = std::make_unique<Nube>();
        try {
            g_nube->nube = NubePrueba::iniciar(&g_nube->porque);
            if (g_nube->nube) {
                g_nube->idDueno = g_nube->nube->crearUsuario(kCorreo, kClave, QStringLiteral("admin"));
                g_nube->nube->iniciarHttp();
                const supabase::Cliente cliente(g_nube->nube->url(), NubePrueba::kClaveAnon);
                g_nube->token = pruebas::esperar(cliente.iniciarSesion(kCorreo, kClave, 20000)).accessToken;
            }
        } catch (const std::exception& e) {
            g_nube->nube.reset();
            g_nube->porque = QString::fromUtf8(e.what());
        }
    }
    return *g_nube;
}

// The first 1 000 products as the outbox carries an edit of each (no stock change, so no movement).
const QList<Producto>& productos() {
    static const QList<Producto> r = g_pos().productos().buscar(kOperaciones);
    return r;
}
void encolar(BaseLocal& base) {
    base.transaccion([&] {
        for (const Producto& p : productos()) {
            Json datos;
            datos["producto"] = p.aJson();
            datos["movimiento"] = nullptr;
            base.encolar(QStringLiteral("producto"), p.id, datos);
        }
    });
}
// Earlier rows of the run (sales, imports) queued operations of their own; they are not part of this row.
void darPorEnviado(BaseLocal& base) {
    Sentencia(base.db(), "UPDATE sync_outbox SET enviado_ms = ? WHERE enviado_ms IS NULL").args(HoraChile::ahoraMs()).ejecutar();
}

void syncNuestro(benchmark::State& st) {
    Nube& n = nube();
    if (!n.nube) {
        st.SkipWithError(("sin servidor de prueba: " + n.porque).toStdString().c_str());
        return;
    }
    Pos& pos = g_pos();
    DestinoSupabase destino(pos.base(), std::make_shared<AlmacenMemoria>());
    pruebas::esperar(destino.conectar(n.nube->url(), NubePrueba::kClaveAnon, kCorreo, kClave));
    MotorSync motor(pos.cola(), destino);
    for (auto _ : st) {
        st.PauseTiming();
        darPorEnviado(pos.base());
        encolar(pos.base());
        st.ResumeTiming();
        const int enviadas = pruebas::esperar(motor.sincronizar());
        if (enviadas != kOperaciones) {
            st.SkipWithError("la pasada no envió las 1 000 operaciones");
            break;
        }
    }
    motor.dispose();
}

void syncPiso(benchmark::State& st) {
    Nube& n = nube();
    if (!n.nube) {
        st.SkipWithError(("sin servidor de prueba: " + n.porque).toStdString().c_str());
        return;
    }
    const QString tarvo = g_pos().base().tarvoId();
    QNetworkAccessManager red;
    QNetworkRequest req{QUrl(n.nube->url() + QStringLiteral("/rest/v1/rpc/pos_sync"))};
    req.setRawHeader("apikey", NubePrueba::kClaveAnon.toUtf8());
    req.setRawHeader("Authorization", "Bearer " + n.token.toUtf8());
    req.setRawHeader("Accept", "application/json");
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (auto _ : st) {
        st.PauseTiming();
        // The same envelopes with fresh ids, built by the same code in a scratch outbox of the same till.
        std::vector<QByteArray> cuerpos;
        {
            auto borrador = BaseLocal::abrir(QStringLiteral(":memory:"));
            ajustes::tarvoId.guardar(*borrador, tarvo);
            encolar(*borrador);
            Sentencia s(borrador->db(), "SELECT payload FROM sync_outbox ORDER BY seq");
            while (s.paso())
                cuerpos.push_back(QByteArrayLiteral("{\"op\":") + s.texto(0).toUtf8() + '}');
        }
        st.ResumeTiming();
        for (size_t i = 0; i < cuerpos.size(); i += kEnVuelo) {
            std::vector<std::unique_ptr<QNetworkReply>> vuelo;
            QEventLoop espera;
            int faltan = 0;
            for (size_t j = i; j < std::min(cuerpos.size(), i + kEnVuelo); ++j) {
                vuelo.emplace_back(red.post(req, cuerpos[j]));
                ++faltan;
                QObject::connect(vuelo.back().get(), &QNetworkReply::finished, &espera, [&] {
                    if (--faltan == 0)
                        espera.quit();
                });
            }
            espera.exec();
            for (const auto& r : vuelo) {
                const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (estado < 200 || estado >= 300) {
                    st.SkipWithError(("el servidor respondió " + std::to_string(estado) + ": " +
                                      r->readAll().left(200).toStdString()).c_str());
                    return;
                }
            }
        }
    }
}

// The owner's reading of two years of sales: the sum of 200 000 sales.
//   ours:  as the owner's account (role authenticated with its claims), through the row security of
//          nube/esquema.sql, which asks the account's role once per query;
//   floor: the same query as the tables' owner, to which row security does not apply.
// The time is PostgreSQL's own execution time (EXPLAIN ANALYZE): starting the helper process that sends the
// statement is not part of it.
void lecturaDueno(benchmark::State& st, bool conSeguridad) {
    Nube& n = nube();
    if (!n.nube) {
        st.SkipWithError(("sin servidor de prueba: " + n.porque).toStdString().c_str());
        return;
    }
    if (!n.ventasCargadas) {
        n.nube->sql(QStringLiteral("insert into ventas (id, folio, confirmada_en, subtotal, total) select 'banco-' || g, g, "
                                   "now() - g * interval '5 minutes', 1000 + g % 9000, 1000 + g % 9000 "
                                   "from generate_series(1, 200000) g on conflict do nothing"));
        n.ventasCargadas = true;
    }
    const QString consulta = QStringLiteral("explain (analyze, format json) select sum(total) from ventas");
    const QString sql = conSeguridad
                            ? QStringLiteral("begin; set local role authenticated; select set_config('request.jwt.claims', "
                                             "'{\"sub\":\"%1\",\"role\":\"authenticated\"}', true); ")
                                      .arg(n.idDueno) +
                                  consulta
                            : consulta;
    for (auto _ : st) {
        const Json r = n.nube->sql(sql);
        st.SetIterationTime(r.at(0).at(0).at(0).at("Execution Time").get<double>() / 1000.0);
    }
}

}  // namespace

void registrarSync(std::function<Pos&()> pos) {
    g_pos = std::move(pos);
    benchmark::RegisterBenchmark("sync_1000_productos/nuestro", syncNuestro)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("sync_1000_productos/piso", syncPiso)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("nube_suma_200000_ventas/nuestro", [](benchmark::State& st) { lecturaDueno(st, true); })
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("nube_suma_200000_ventas/piso", [](benchmark::State& st) { lecturaDueno(st, false); })
        ->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
}

void cerrarSync() { g_nube.reset(); }

}  // namespace banco
