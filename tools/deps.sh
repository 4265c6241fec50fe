#!/usr/bin/env bash
# Installs the Debian packages Frothex needs to build, run and test, when any is missing.
# As root it calls apt-get itself, otherwise sudo; without either it prints the line to run.
# With --fuzz it also installs clang and its libFuzzer, which only tools/fuzz.sh needs; with
# --bench the virtual X server, xdotool and a C compiler that bench/cpu.sh drives the game with;
# with --web what tools/web.sh builds the browser's game with.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsqlite3-dev libcurl4-openssl-dev
  libcpp-httplib-dev libssl-dev  # cpp-httplib: the tests' stub servers and clients
  libcurl3-gnutls  # the game falls back on the GnuTLS build of libcurl, which a test checks
  libboost-dev  # the server's HTTP layer: Boost.Beast on Asio, headers only
  zlib1g-dev libbrotli-dev  # the standings pages, compressed once a version
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-pil fonts-dejavu-core
  libsodium-dev openssl
  sqlite3  # the browser test moves a tournament of the server's store back in time
  chromium
  libqrencode-dev  # the pub's screen draws the QR code of its address
  zbar-tools  # the standings' browser test reads that QR code back from a screenshot
  util-linux  # setpriv: tests run by root read a read-only store as an ordinary user
  desktop-file-utils appstream  # the tests validate the menu entry and the metainfo
  xvfb xdotool x11-apps x11-utils imagemagick  # the real-window test: an X server, clicks,
                                               # xwd's screenshot, xwininfo, and convert
  openbox  # a window manager, whose frame the real-window test's window must fit beside
  libpq-dev postgresql  # the server's PostgreSQL store, and the server its tests start
  man-db groff-base  # the manual pages' test renders them
  dpkg-dev lintian binutils  # the packages: dpkg-shlibdeps, their checks, stripped or not
  systemd  # systemd-analyze checks the server's unit
  nginx  # the reverse-proxy example's test runs it in front of two servers
)
if [[ "${1-}" == "--fuzz" ]]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
# The browser tests' driver runs on node with npm's packages; a node of another source counts.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
# --web: Emscripten, its optimiser's acorn, and Tcl, which generates SQLite's single source.
if [[ "${1-}" == "--web" ]]; then
  packages+=(emscripten node-acorn tcl xz-utils)
fi
if [[ "${1-}" == "--bench" ]]; then
  packages+=(xvfb xdotool gcc)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Please run as root: apt-get install -y ${missing[*]}" >&2
  exit 1
fi
