#!/usr/bin/env bash
# Installs the Debian 12 packages the till needs to build, run and test. Does nothing when all are present.
set -euo pipefail
paquetes=(
  cmake ninja-build g++ pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-pdf-dev qt6-translations-l10n libgl-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  libsqlite3-dev libsodium-dev libhpdf-dev libxlsxwriter-dev libzip-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-material-design-icons-iconfont fonts-inter
  poppler-utils python3 python3-openpyxl
  postgresql-15 python3-psycopg2
  libarchive-tools zip unzip
  clang libclang-rt-14-dev
  xvfb xauth
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
)
faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done
if [ ${#faltan[@]} -gt 0 ]; then
  echo "Instalando: ${faltan[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi
