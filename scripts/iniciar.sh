#!/usr/bin/env bash
# Installs what is missing, builds the till and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instalar-paquetes.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/host/tarvo ]; then
  exec build/release/host/tarvo "$@"
fi
echo "Compilado: la ventana de la tarvo aún no existe en esta versión."
