#!/bin/sh
# Installs the Debian 12 packages ZIMBELO needs.
#
#   tools/install-deps.sh          what building and running the programs need
#                                  (and making the Debian package)
#   tools/install-deps.sh --test   that, and what the tests and CI need
#
# Nothing of the first set starts a service; the print server the CUPS tests
# start privately (cups-daemon) belongs to --test. As root the packages are
# installed with apt-get, else through sudo; where that is not possible the
# script names the missing packages in one line and exits 1.
set -e
export DEBIAN_FRONTEND=noninteractive

BUILD_AND_RUN="
  build-essential cmake pkg-config file scdoc
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev libcups2-dev libcairo2-dev libfreetype-dev libturbojpeg0-dev
  console-data console-setup-linux xfonts-base
  fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra fonts-symbola
  fonts-blankenburg fonts-dancingscript fonts-roboto-slab openclipart-png
  libcsv-dev
"
TEST_AND_CI="
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ghostscript imagemagick graphviz
  xvfb xdotool openbox x11-xkb-utils x11-utils python3
  cups-daemon cups-client
  desktop-file-utils appstream lintian
  emscripten chromium gettext
"

case "${1:-}" in
  "") PACKAGES="$BUILD_AND_RUN" ;;
  --test) PACKAGES="$BUILD_AND_RUN $TEST_AND_CI" ;;
  -h | --help)
    sed -n '2,11s/^# \{0,1\}//p' "$0"
    exit 0 ;;
  *)
    echo "install-deps.sh: unknown option '$1' (use --test or nothing)" >&2
    exit 2 ;;
esac

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
missing="${missing# }"
[ -z "$missing" ] && exit 0

APT="apt-get -o DPkg::Lock::Timeout=600"
tell() {
  echo "install-deps.sh: missing Debian packages: $missing; install them as root with: $APT install --no-install-recommends $missing (or put sudo in front)" >&2
  exit 1
}
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  tell
fi
# shellcheck disable=SC2086 # the package list is split on purpose
$SUDO $APT update -qq || tell
# shellcheck disable=SC2086
$SUDO $APT install -y -qq --no-install-recommends $missing || tell
