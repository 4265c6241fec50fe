#!/usr/bin/env bash
# Builds the Debian packages frothex (the game) and frothex-server in build-deb/: a Release
# build with Debian's hardening flags, stripped, its dependencies found by dpkg-shlibdeps, and
# checked by lintian. JOBS=N limits the build's parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
# The server's package carries the browser's game, which it serves at /play/.
bash tools/web.sh >/dev/null
jobs="${JOBS:-$(nproc)}"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DFROTHEX_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-deb -j"$jobs" --target frothex frothex-server frothex-docs
(cd build-deb && cpack)
lintian --fail-on error,warning build-deb/frothex_*.deb build-deb/frothex-server_*.deb
ls build-deb/*.deb
