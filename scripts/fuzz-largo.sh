#!/usr/bin/env bash
# The fuzz targets for longer than the test command runs them: scripts/fuzz-largo.sh [seconds per target]
set -euo pipefail
exec bash "$(dirname "$0")/fuzz.sh" "${1:-600}" "$(cd "$(dirname "$0")/.." && pwd)/build/fuzz"
