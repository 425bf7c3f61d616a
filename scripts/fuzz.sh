#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (their own build folder) and runs each one for a while from the
# committed seeds (copied into the build folder's corpus: nothing in the checkout is written).
# Usage: scripts/fuzz.sh [seconds per target, default 3] [build folder, default build/fuzz]
# The test command runs it briefly; scripts/fuzz-largo.sh runs it for longer. A crash or a hang (an input that
# takes over 10 s) fails the run; libFuzzer leaves the input as <build folder>/fallo-* to add as a regression.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
segundos="${1:-3}"
dir="${2:-$raiz/build/fuzz}"
objetivos=(fuzz_xlsx fuzz_xlsx_partes fuzz_importar_analisis fuzz_dinero fuzz_rut fuzz_codigo_pin fuzz_actualizacion
           fuzz_respuestas_nube)

# -O1 with line tables: the usual setting for libFuzzer (readable stack traces), and quicker to compile than -O2
# with full debug information. No precompiled header: clang stamps its own with the time and the absolute paths
# of its headers, so that the header and every unit built with it would miss the compiler cache in each new
# clone; here it served four units only.
cmake -S "$raiz" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only" \
  -DTARVO_FUZZ=ON -DTARVO_BUILD_TESTS=OFF -DTARVO_PCH=OFF >/dev/null
cmake --build "$dir" -j "${TARVO_FUZZ_HILOS:-2}" --target "${objetivos[@]}" >"$dir/compilacion.log" 2>&1 || {
  tail -40 "$dir/compilacion.log"; exit 1; }

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cifras="$dir/cifras.txt"
: >"$cifras"
fallo=0
for o in "${objetivos[@]}"; do
  # The run's corpus is in the build folder, the committed seeds copied into it: libFuzzer, which writes new
  # and reduced inputs into the corpus it is given, gets no folder of the checkout, so the seeds stay read only.
  corpus="$dir/corpus/$o"
  mkdir -p "$corpus"
  cp -f "$raiz/fuzz/semillas/$o"/* "$corpus"/
  if "$dir/fuzz/$o" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/fallo-$o-" "$corpus" >"$dir/$o.log" 2>&1; then
    n="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$o.log" | grep -o '[0-9]*$' || echo 0)"
    # Edges of the program reached by the end of the run (libFuzzer's coverage counter).
    cov="$(grep -o 'cov: [0-9]*' "$dir/$o.log" | tail -1 | grep -o '[0-9]*$' || echo 0)"
    echo "fuzzing $o: $n ejecuciones en $segundos s, $cov aristas alcanzadas, sin fallas" | tee -a "$cifras"
  else
    echo "fuzzing $o: FALLA" | tee -a "$cifras"
    tail -60 "$dir/$o.log"
    fallo=1
  fi
done
if [ -n "${TARVO_CIFRAS:-}" ]; then
  mkdir -p "$TARVO_CIFRAS"
  cp "$cifras" "$TARVO_CIFRAS/fuzz.txt"
fi
exit $fallo
