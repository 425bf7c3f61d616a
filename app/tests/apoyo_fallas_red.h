#pragma once
// What the network fault tests share: the faults the stand-in serves (app/tests/nube/servidor_nube.py,
// --fallas), the status each leaves on the till, and a fixture with a clock of its own.
#include "../../pos_core/tests/apoyo_fiabilidad.h"
#include "apoyo_nube.h"
#include "carrito.h"
#include "sync/motor.h"
#include "sync_supabase.h"
#include "tiempo.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace fallas_red {
inline const QString kCorreo = QStringLiteral("caja@tienda.cl");
inline const QString kClave = QStringLiteral("una-clave");

// The fault, and the status the till shows while it lasts: a lost connection or an error of the server.
struct Modo {
    const char* falla;
    EstadoSync estado;
};
constexpr EstadoSync kRed = EstadoSync::sinConexion;
constexpr EstadoSync kError = EstadoSync::error;
inline const Modo kModos[] = {
    {"corte_pedido", kRed},   {"corte_antes", kRed},    {"500_html", kError},  {"502_html", kRed},
    {"503_vacio", kRed},      {"504_html", kRed},       {"500_pg", kError},    {"503_pgrst", kError},
    {"504_pgrst", kError},    {"200_html", kRed},       {"200_vacio", kRed},   {"200_otro", kRed},
    {"lenta", kRed},          {"perdida", kRed},        {"cortada", kRed},     {"502_tras", kRed},
    {"200_vacio_tras", kRed}, {"504_pgrst_tras", kError}, {"tarde", kRed},
};

inline qint64 gAhora = 0;

class FallasRed : public ::testing::Test {
protected:
    void SetUp() override {
        // A clock of our own: back-off waits pass by moving it, not by sleeping.
        gAhora = QDateTime::currentMSecsSinceEpoch();
        HoraChile::reloj = [] { return QDateTime::fromMSecsSinceEpoch(gAhora, QTimeZone::utc()); };
    }
    void TearDown() override { HoraChile::relojDelSistema(); }

    qint64 numero(const char* sql) {
        Sentencia s(base->db(), sql);
        s.paso();
        return s.entero(0);
    }
    QString outbox() { return fiabilidad::volcado(base->db()).section(QStringLiteral("== sync_outbox"), 1, 1); }
    // Moves the clock to when the head of the queue (the oldest operation not set aside) may go again.
    void esperarReintento() {
        Sentencia s(base->db(), "SELECT proximo_intento_ms FROM sync_outbox WHERE enviado_ms IS NULL AND NOT "
                                "(intentos >= 5 AND ultimo_error LIKE 'Rechazado: %' AND proximo_intento_ms > ?) "
                                "ORDER BY seq LIMIT 1");
        s.args(gAhora);
        if (s.paso())
            gAhora = std::max(gAhora, s.entero(0));
    }

    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(QStringLiteral(":memory:"));
    Usuario ana{carrito::nuevoId(), QStringLiteral("Ana"), Rol::admin};
};
}  // namespace fallas_red
