#!/usr/bin/env bash
# Installs what is missing, builds the till and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instalar-paquetes.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/host/tarvo "$@"
