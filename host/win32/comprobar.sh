#!/usr/bin/env bash
# Builds the Win32 form of the host with the mingw-w64 cross compiler, to objects: it cannot run here, but every
# source and the resource script must compile cleanly.
set -euo pipefail
fuentes="$1"
salida="$2"
cxx=x86_64-w64-mingw32-g++
rc=x86_64-w64-mingw32-windres
command -v "$cxx" >/dev/null || { echo "falta $cxx (paquete g++-mingw-w64-x86-64-posix)"; exit 1; }
mkdir -p "$salida"
banderas=(-std=c++20 -Wall -Wextra -Wpedantic -Werror -municode -DUNICODE -D_UNICODE
  -I"$fuentes/host/comun" -I"$fuentes/host/win32")
for f in "$fuentes"/host/comun/instancia.cpp "$fuentes"/host/win32/*.cpp; do
  "$cxx" "${banderas[@]}" -c "$f" -o "$salida/$(basename "${f%.cpp}").o" &
done
"$rc" -I"$fuentes/host/comun" -I"$fuentes/host/win32" -O coff \
  "$fuentes/host/win32/tarvo.rc" -o "$salida/tarvo_rc.o" &
estado=0
for p in $(jobs -p); do wait "$p" || estado=1; done
exit $estado
