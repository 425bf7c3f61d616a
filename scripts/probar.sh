#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instalar-paquetes.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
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
exit $estado
