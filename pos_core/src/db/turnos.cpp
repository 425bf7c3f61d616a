/*
 * Stores cash shifts as rows of turnos and works out their totals from the payments of confirmed
 * sales. Opening and closing both check for an open shift, write the row, read it back and queue
 * its JSON, all inside one transaccion call. While a shift is open its totals come from resumen();
 * closing writes them into the row, and from then on desdeFila reads them from there. Rule
 * violations throw ErrorPos.
 */
#include "db/turnos.h"

#include "carrito.h"
#include "dinero.h"
#include "tiempo.h"

// Columns are read by name and a missing one throws, so the query must supply them all; the
// callers here use SELECT *. The resumen field is filled only for a closed shift.
Turno RepoTurnos::desdeFila(const Sentencia& f) {
    Turno t;
    t.id = f.texto("id");
    t.numero = f.entero("numero");
    t.abiertoMs = f.entero("abierto_ms");
    t.abiertoPor = f.texto("abierto_por");
    t.fondoInicial = f.entero("fondo_inicial");
    t.estado = EstadoTurno::leer(f.texto("estado"));
    t.cerradoMs = f.enteroOpt("cerrado_ms");
    t.cerradoPor = f.textoOpt("cerrado_por");
    t.efectivoContado = f.enteroOpt("efectivo_contado");
    if (t.estado == EstadoTurno::cerrado) {
        // Closed rows carry their totals; a NULL there (a row written by other means) reads as 0.
        t.resumen = ResumenTurno{t.fondoInicial, f.enteroOpt("ventas_efectivo").value_or(0),
                                 f.enteroOpt("ventas_tarjeta").value_or(0),
                                 f.enteroOpt("ventas_transferencia").value_or(0),
                                 f.enteroOpt("numero_ventas").value_or(0)};
    }
    return t;
}

// An open shift has no resumen, so its totals, expected cash and difference go out as null rather
// than 0, which would read as a shift without sales.
Json RepoTurnos::aJson(const Turno& t) {
    Json j;
    j["id"] = t.id.toStdString();
    j["numero"] = t.numero;
    j["estado"] = t.estado.codigo().toStdString();
    j["abierto_en"] = HoraChile::isoUtc(t.abiertoMs).toStdString();
    j["abierto_por"] = t.abiertoPor.toStdString();
    j["fondo_inicial"] = t.fondoInicial;
    j["cerrado_en"] = t.cerradoMs ? Json(HoraChile::isoUtc(*t.cerradoMs).toStdString()) : Json(nullptr);
    j["cerrado_por"] = textoONulo(t.cerradoPor);
    j["efectivo_contado"] = enteroONulo(t.efectivoContado);
    const auto& r = t.resumen;
    j["ventas_efectivo"] = r ? Json(r->ventasEfectivo) : Json(nullptr);
    j["ventas_tarjeta"] = r ? Json(r->ventasTarjeta) : Json(nullptr);
    j["ventas_transferencia"] = r ? Json(r->ventasTransferencia) : Json(nullptr);
    j["numero_ventas"] = r ? Json(r->numeroVentas) : Json(nullptr);
    j["efectivo_esperado"] = r ? Json(t.fondoInicial + r->ventasEfectivo) : Json(nullptr);
    // Expected cash is the opening float plus cash sales; card and transfer payments do not enter
    // the drawer. With a float of 20000, cash sales of 35000 and 54000 counted, the difference is
    // 54000 - 20000 - 35000 = -1000: negative means cash is missing.
    j["diferencia"] =
        r && t.efectivoContado ? Json(*t.efectivoContado - t.fondoInicial - r->ventasEfectivo) : Json(nullptr);
    return j;
}

// Reads at most one row and returns nullopt when there is none. Without arg nothing is bound,
// which suits SQL that has no placeholder.
std::optional<Turno> RepoTurnos::_una(const char* sql, const std::optional<QString>& arg) {
    Sentencia s(_base.db(), sql);
    if (arg)
        s.args(*arg);
    if (s.paso())
        return desdeFila(s);
    return std::nullopt;
}

std::optional<Turno> RepoTurnos::abierto() {
    return _una("SELECT * FROM turnos WHERE estado = 'abierto' LIMIT 1");
}

std::optional<Turno> RepoTurnos::porId(const QString& id) {
    return _una("SELECT * FROM turnos WHERE id = ?", id);
}

Turno RepoTurnos::abrir(qint64 fondoInicial, const Usuario& actor) {
    if (fondoInicial < 0)
        throw ErrorPos(QStringLiteral("El fondo inicial no puede ser negativo."));
    return _base.transaccion([&] {
        // The check sits in the same transaccion call as the insert, so the answer still holds
        // when the row is written.
        if (abierto())
            throw ErrorPos(QStringLiteral("Ya hay un turno abierto."));
        const QString id = carrito::nuevoId();
        // An empty table gives 0 + 1 = 1, and a highest number of 7 gives 8. An aggregate without
        // GROUP BY yields one row even then, so the result of paso() needs no test.
        Sentencia n(_base.db(), "SELECT COALESCE(MAX(numero), 0) + 1 AS n FROM turnos");
        n.paso();
        const qint64 numero = n.entero("n");
        Sentencia ins(_base.db(), "INSERT INTO turnos (id, numero, estado, abierto_ms, abierto_por, fondo_inicial) "
                                  "VALUES (?, ?, 'abierto', ?, ?, ?)");
        ins.args(id, numero, HoraChile::ahoraMs(), actor.nombre, fondoInicial).ejecutar();
        // The row was just inserted under this id, so the optional holds a value. Reading it back
        // makes the returned shift and the queued JSON match what was stored.
        Turno t = *porId(id);
        _base.encolar(QStringLiteral("turno"), id, Json{{"turno", aJson(t)}});
        return t;
    });
}

ResumenTurno RepoTurnos::resumen(const QString& turnoId) {
    const auto t = porId(turnoId);
    if (!t)
        throw ErrorPos(QStringLiteral("Turno no encontrado."));
    ResumenTurno r;
    r.fondoInicial = t->fondoInicial;
    // Sales in other states are left out, and so are confirmed sales without payments, because of
    // the inner join. Grouping gives one row per payment code, which is why the totals are
    // assigned and not added: cash payments of 5000 and 3000 arrive as a single total of 8000.
    Sentencia s(_base.db(), "SELECT p.medio, SUM(p.monto) AS total, COUNT(*) AS n FROM ventas v "
                            "JOIN pagos p ON p.venta_id = v.id "
                            "WHERE v.turno_id = ? AND v.estado = 'confirmada' GROUP BY p.medio");
    s.args(turnoId);
    while (s.paso()) {
        const qint64 total = s.entero("total");
        switch (MedioPago::desdeCodigo(s.texto("medio"))) {
        case MedioPago::efectivo: r.ventasEfectivo = total; break;
        case MedioPago::tarjeta: r.ventasTarjeta = total; break;
        case MedioPago::transferencia: r.ventasTransferencia = total; break;
        }
        r.numeroVentas += s.entero("n");
    }
    return r;
}

Turno RepoTurnos::cerrar(qint64 efectivoContado, const Usuario& actor) {
    if (efectivoContado < 0)
        throw ErrorPos(QStringLiteral("El efectivo contado no puede ser negativo."));
    return _base.transaccion([&] {
        const auto abiertoAhora = abierto();
        if (!abiertoAhora)
            throw ErrorPos(QStringLiteral("No hay un turno abierto."));
        // Pending sales are counted across the whole table, not just this shift. They do not
        // prevent closing; the count travels in the queued message.
        Sentencia p(_base.db(), "SELECT COUNT(*) AS n FROM ventas WHERE estado = 'pendiente'");
        p.paso();
        const qint64 pendientes = p.entero("n");
        // The summary is taken before the update so that the figures written to the row come from
        // the payments as they stand at closing.
        const ResumenTurno r = resumen(abiertoAhora->id);
        const qint64 esperado = dinero::sumar(r.fondoInicial, r.ventasEfectivo);
        // The same sign as in aJson: 56000 counted against 55000 expected stores 1000, a surplus.
        const qint64 diferencia = efectivoContado - esperado;
        Sentencia up(_base.db(),
                     "UPDATE turnos SET estado = 'cerrado', cerrado_ms = ?, cerrado_por = ?, efectivo_contado = ?, "
                     "ventas_efectivo = ?, ventas_tarjeta = ?, ventas_transferencia = ?, numero_ventas = ?, "
                     "efectivo_esperado = ?, diferencia = ? WHERE id = ?");
        up.args(HoraChile::ahoraMs(), actor.nombre, efectivoContado, r.ventasEfectivo, r.ventasTarjeta,
                r.ventasTransferencia, r.numeroVentas, esperado, diferencia, abiertoAhora->id)
            .ejecutar();
        // Read again after the update, because the shift fetched earlier is still marked open and
        // has no resumen for aJson to send.
        Turno t = *porId(abiertoAhora->id);
        _base.encolar(QStringLiteral("turno"), t.id, Json{{"turno", aJson(t)}, {"ventas_pendientes", pendientes}});
        return t;
    });
}

// Returns up to 60 shifts, highest number first. There is no filter on estado, so a shift still
// open appears too.
QList<Turno> RepoTurnos::historial() {
    Sentencia s(_base.db(), "SELECT * FROM turnos ORDER BY numero DESC LIMIT ?");
    s.args(qint64{60});
    QList<Turno> r;
    while (s.paso())
        r.append(desdeFila(s));
    return r;
}
