#!/usr/bin/env bash
# Builds the release preset, generates the large till once into build/release/datos/, runs the benchmarks
# and prints each hot path beside its floor with the ratio.
#   bash scripts/medir.sh            the realistic till (100 000 products, 200 000 sales)
#   bash scripts/medir.sh 0.1        a tenth of it, for a quick run
set -euo pipefail
cd "$(dirname "$0")/.."
escala="${1:-1}"
bash scripts/instalar-paquetes.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tarvo_generar tarvo_bench tarvo_bench_pantallas
datos="build/release/datos/tarvo-${escala}.sqlite"
mkdir -p build/release/datos
if [[ ! -f "$datos" ]]; then
  build/release/bench/tarvo_generar "$datos.tmp" "$escala"
  rm -f "$datos.tmp-wal" "$datos.tmp-shm"
  mv "$datos.tmp" "$datos"
fi
salida="build/release/datos/resultado-${escala}.json"
pantallas="build/release/datos/pantallas-${escala}.json"
# Three rounds in random order, so that ours and its floor meet the same moments of a busy machine (its disk's
# sync latency swings within minutes); the table shows the medians.
build/release/bench/tarvo_bench --datos "$datos" --benchmark_min_time=0.2 --benchmark_min_warmup_time=0.05 \
  --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$salida" --benchmark_out_format=json >/dev/null
# The screens: key, click or wheel to the painted frame, offscreen; no floor (the goals are in docs/performance.md).
QT_QPA_PLATFORM=offscreen build/release/bench/tarvo_bench_pantallas --datos "$datos" \
  --benchmark_out="$pantallas" --benchmark_out_format=json >/dev/null
/usr/bin/python3 - "$salida" "$pantallas" <<'PY'
import json, re, sys
bancos = []
for archivo in sys.argv[1:]:
    bancos += json.load(open(archivo))["benchmarks"]
filas, orden = {}, []
for b in bancos:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    m = re.match(r"(.+)/(nuestro|piso)\b", b["run_name"])
    if not m:
        continue
    ruta, lado = m.groups()
    if ruta not in filas:
        filas[ruta] = {}
        orden.append(ruta)
    escala = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    filas[ruta][lado] = None if b.get("error_occurred") else b["real_time"] * escala
    # Phases of one path, reported as counters in ms (e.g. the import's reading, analysis and application; a
    # floor that has the same phase reports it too, so each phase gets its own ratio), and a screen row's
    # processor time beside its wall time.
    for k, v in b.items():
        if k.startswith("fase_") or (lado == "nuestro" and k == "cpu_hilo_ms"):
            sub = f"  {ruta}: {k[5:] if k.startswith('fase_') else 'procesador del hilo'}"
            if sub not in filas:
                filas[sub] = {}
                orden.append(sub)
            filas[sub][lado] = v
def ms(v):
    return "-" if v == "-" else "falló" if v is None else f"{v:.3f}"
# The rounds ran in random order: rows by name, each path's phases under it.
orden.sort(key=lambda r: (r.strip().split(":")[0], r.startswith(" ")))
print(f"{'camino':34} {'nuestro ms':>12} {'piso ms':>12} {'razón':>7}")
for r in orden:
    n, p = filas[r].get("nuestro", "-"), filas[r].get("piso", "-")
    razon = f"{n / p:.2f}" if n not in (None, "-") and p not in (None, "-") and p else "-"
    print(f"{r:34} {ms(n):>12} {ms(p):>12} {razon:>7}")
PY
