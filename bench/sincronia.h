#pragma once
// The sync row of the benchmarks: a pass of the engine into the local Supabase stand-in beside a bare HTTP
// client posting the same bodies to it.
#include <functional>

class Pos;

namespace banco {
// Registers "sync_1000_productos/nuestro" and "/piso", and "nube_suma_200000_ventas/nuestro" and "/piso". The stand-in (PostgreSQL 15 and its HTTP server) starts
// at the first of them and lives until cerrarSync.
void registrarSync(std::function<Pos&()> pos);
void cerrarSync();
}  // namespace banco
