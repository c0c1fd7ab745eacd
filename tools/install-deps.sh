#!/bin/sh
# Installs what building, running and testing ZIMBELO needs on Debian 12.
set -e
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PACKAGES="
  build-essential cmake pkg-config clang libclang-rt-14-dev ghostscript
  libsdl2-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-data console-setup-linux
  libfreetype-dev libturbojpeg0-dev fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra fonts-symbola
  xvfb xdotool imagemagick openbox x11-xkb-utils python3
  libcups2-dev libcairo2-dev cups-daemon cups-client
  libcsv-dev
"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
