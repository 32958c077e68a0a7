#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent and silent when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libsqlcipher-dev libmariadb-dev mariadb-server mariadb-client
  libqpdf-dev qpdf libzip-dev libhunspell-dev hunspell-de-de libssl-dev unixodbc-dev
  libbenchmark-dev sqlite3
  cups cups-client cups-bsd printer-driver-cups-pdf openssl python3
  poppler-utils unzip zip p7zip-full xvfb xdg-utils
  fonts-liberation2 fonts-crosextra-carlito fonts-dejavu-core fonts-wine
  libicu-dev
  dpkg-dev fakeroot lintian appstream desktop-file-utils librsvg2-bin x11-utils
  qtkeychain-qt6-dev gnome-keyring dbus-daemon libsecret-tools
  breeze-icon-theme
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Services must not be started by the package scripts; the test command starts its own.
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
