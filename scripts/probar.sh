#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The checkout as it was: the tests write only into the build folder (checked at the end).
estado_git() { git status --porcelain --untracked-files=all 2>/dev/null; }
con_git=0
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  con_git=1
  antes="$(estado_git)"
fi
bash scripts/instalar-paquetes.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
# Every source of the program compiled on its own, without the precompiled header or the batches that could
# supply an include it lacks (no sanitizers and no optimisation: only whether it compiles).
cmake --preset solo >/dev/null
cmake --build --preset solo -j "$(nproc)"
rm -rf build/debug/fiabilidad
estado=0
# Twice as many tests as cores: many of them spend much of their time waiting for a child process, the cloud
# stand-in or PostgreSQL, and every wait in a test is bounded by a generous ceiling, not by a time.
ctest --preset debug -j "$(( $(nproc) * 2 ))" || estado=$?
# Figures of the reliability tests (failure points tried, kills survived, fuzz runs).
if [ -d build/debug/fiabilidad ]; then
  echo "Cifras de fiabilidad:"
  cat build/debug/fiabilidad/*.txt
fi
if [ "$con_git" = 1 ] && [ "$(estado_git)" != "$antes" ]; then
  echo "Cambiaron archivos del repositorio fuera de build/ durante la prueba:"
  diff <(echo "$antes") <(estado_git) || true
  estado=1
fi
exit $estado
