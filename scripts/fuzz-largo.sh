#!/usr/bin/env bash
# The reliability runs for longer than the test command runs them:
#   scripts/fuzz-largo.sh [seconds per fuzz target, default 600] [process kills, default 2000]
# The fuzz targets each for that long, then the kill test with that many kills and the storage faults and power
# cuts of the test storage layer (every write and sync of every operation), on the debug build.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/fuzz.sh" "${1:-600}" "$raiz/build/fuzz"
cd "$raiz"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "${TARVO_FUZZ_HILOS:-2}" --target pruebas_pos_core_tests pruebas_app_tests
# The tests' own environment (CMakeLists.txt): the leak checker on, third-party leaks in scripts/lsan.supp. The
# copies the kill test ends on purpose die by SIGKILL and check nothing.
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$raiz/scripts/lsan.supp:print_suppressions=0"
TARVO_RONDAS_CAIDAS="${2:-2000}" build/debug/pos_core/pruebas_pos_core_tests --archivo=test_fiabilidad_caidas.cpp
build/debug/app/pruebas_app_tests --archivo=test_fiabilidad_fallas.cpp
