#!/usr/bin/env bash
# Builds the libraries of the browser build with emcc from Debian's sources (fetched by
# tools/web-sources.sh): SDL2 with its Emscripten video and audio back ends and POSIX threads,
# SDL2_image with its own GIF and PNG code, libmodplug and SDL2_mixer with it for the tune, and
# SQLite. Each lands in a prefix of the cache named after the versions of its sources, so a
# changed source package builds anew and an unchanged one is never built twice.
# Prints the prefix.
# With --cached it only prints the prefix when it is built already, and fails otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
cached_only=0
[[ "${1-}" == "--cached" ]] && cached_only=1
cache="${FROTHEX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/frothex-web}"
if [[ $cached_only -eq 1 ]]; then
  for p in libsdl2 libsdl2-image libsdl2-mixer libmodplug sqlite3; do
    compgen -G "$cache/src/$p/*.dsc" >/dev/null || exit 1
  done
else
  cache=$(bash tools/web-sources.sh)
fi
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs=$(nproc)
((jobs > 8)) && jobs=8

version_of() { basename "$(ls "$cache/src/$1"/*.dsc)" .dsc; }
key="$(version_of libsdl2)_$(version_of libsdl2-image)_$(version_of libsdl2-mixer)"
# The last part names this script's own recipe: change it when the recipe changes.
key+="_$(version_of libmodplug)_$(version_of sqlite3)_recipe3"
prefix="$cache/lib/$key"
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi
[[ $cached_only -eq 1 ]] && exit 1

work="$cache/work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
unpack() {  # package: unpacks its upstream tarball into $work, prints the folder
  local tarball
  tarball=$(ls "$cache/src/$1"/*.orig.tar.* | grep -v -- '-www')
  mkdir -p "$work/$1"
  tar -xf "$tarball" -C "$work/$1" --strip-components=1
  echo "$1"
}
cflags="-O2 -pthread"
em_cmake() {  # source build [options...]
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$build.log" 2>&1
  cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1
  cmake --install "$build" >>"$build.log" 2>&1
}

cd "$work"
echo "Building the browser's libraries into $prefix (a few minutes, once)" >&2
sdl=$(unpack libsdl2)
# SDL 2.26 reads the audio context's rate on the calling thread, where a worker has no page:
# the game opens its sound from its primary thread. Later SDL asks the page's thread, as here.
sed -i 's/this->spec.freq = EM_ASM_INT_V(/this->spec.freq = MAIN_THREAD_EM_ASM_INT(/' \
  "$sdl/src/audio/emscripten/SDL_emscriptenaudio.c"
grep -q 'spec.freq = MAIN_THREAD_EM_ASM_INT(' "$sdl/src/audio/emscripten/SDL_emscriptenaudio.c"
em_cmake "$sdl" sdl -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON

image=$(unpack libsdl2-image)
no_formats=()
for f in AVIF BMP JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
  no_formats+=("-DSDL2IMAGE_$f=OFF")
done
em_cmake "$image" image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_GIF=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_PNG_SAVE=ON "${no_formats[@]}"

# libmodplug: its handful of sources, compiled straight, as its autotools cannot run here.
modplug=$(unpack libmodplug)
mkdir -p modplug-obj "$prefix/include/libmodplug"
for f in "$modplug"/src/*.cpp; do
  echo "em++ -c $cflags -DHAVE_SETENV -DHAVE_SINF -DMODPLUG_STATIC -DMODPLUG_BUILD -I$modplug/src -I$modplug/src/libmodplug $f -o modplug-obj/$(basename "$f" .cpp).o"
done | xargs -P "$jobs" -I{} sh -c '{}' >modplug.log 2>&1
emar rcs "$prefix/lib/libmodplug.a" modplug-obj/*.o
cp "$modplug"/src/modplug.h "$prefix/include/libmodplug/"

mixer=$(unpack libsdl2-mixer)
no_codecs=()
for c in CMD FLAC GME MIDI MP3 OPUS VORBIS WAVPACK; do
  no_codecs+=("-DSDL2MIXER_$c=OFF")
done
em_cmake "$mixer" mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MOD=ON \
  -DSDL2MIXER_MOD_MODPLUG=ON -DSDL2MIXER_MOD_XMP=OFF -DSDL2MIXER_MOD_MODPLUG_SHARED=OFF \
  -Dmodplug_INCLUDE_PATH="$prefix/include" -Dmodplug_LIBRARY="$prefix/lib/libmodplug.a" \
  "${no_codecs[@]}"

# SQLite: its amalgamation is generated from the source tree by its own tools, built for this
# machine, then compiled with emcc.
sqlite=$(unpack sqlite3)
mkdir -p sqlite-native
(cd sqlite-native && "../$sqlite/configure" --disable-tcl >../sqlite.log 2>&1 &&
  make sqlite3.c >>../sqlite.log 2>&1)
# No fsync: the page's files live in memory, and the game writes them through to the browser's
# storage itself after every transaction (an fsync in a worker cannot wait for that storage).
emcc $cflags -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_NO_SYNC \
  -c sqlite-native/sqlite3.c -o sqlite3.o >>sqlite.log 2>&1
emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
cp sqlite-native/sqlite3.h "$prefix/include/"

cd "$cache"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
