#!/usr/bin/env bash
# Builds the libraries of the browser build with emcc from Debian's sources (fetched by
# tools/web-sources.sh): SDL2 with its Emscripten video and audio back ends, its software
# renderer and POSIX threads, SDL2_image with its own GIF and PNG code, libmodplug and
# SDL2_mixer with it for the tune, and SQLite. Only the parts the game uses are compiled, each
# file straight with emcc and all of them in one pool of jobs: the libraries' own configure
# steps would run emcc hundreds of times for answers known beforehand. They land in a prefix of
# the cache named after the versions of their sources and this recipe, so a changed source
# package builds anew and an unchanged one is never built twice.
# Prints the prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
cache="${FROTHEX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/frothex-web}"
mkdir -p "$cache"
# One fetch and build at a time in a cache: test runs side by side share it.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  echo "Waiting for another build of the browser's libraries in $cache" >&2
  flock 9
fi
cache=$(bash tools/web-sources.sh)
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs=$(nproc)
((jobs > 8)) && jobs=8

version_of() { basename "$(ls "$cache/src/$1"/*.dsc)" .dsc; }
key="$(version_of libsdl2)_$(version_of libsdl2-image)_$(version_of libsdl2-mixer)"
# The last part names this script's own recipe: change it when the recipe changes.
key+="_$(version_of libmodplug)_$(version_of sqlite3)_recipe6"
prefix="$cache/lib/$key"
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include/SDL2" "$prefix/include/libmodplug" "$prefix/lib"
unpack() {  # package: unpacks its upstream tarball into $work, prints the folder
  local tarball
  tarball=$(ls "$cache/src/$1"/*.orig.tar.* | grep -v -- '-www')
  mkdir -p "$work/$1"
  tar -xf "$tarball" -C "$work/$1" --strip-components=1
  echo "$work/$1"
}
fail() {  # log: says which step failed and shows the end of its log
  echo "The browser's libraries did not build; the end of $1:" >&2
  tail -n 40 "$1" >&2
  exit 1
}
# emcc compiles with clang and the flags it prints for --cflags; calling that clang directly
# spares a Python start for each of the few hundred files and gives the same objects.
cflags="-O2 -pthread"
clang="$(em-config LLVM_ROOT)/clang-$(em-config CLANG_ADD_VERSION)"
if [[ ! -x "$clang" ]]; then
  echo "Emscripten's clang is not at $clang" >&2
  exit 1
fi
cc="$clang $(emcc --cflags $cflags)"
cxx="${clang/clang-/clang++-} $(em++ --cflags $cflags)"
patches="$PWD/tools/web-patches"
cd "$work"
echo "Building the browser's libraries into $prefix (a few minutes, once)" >&2

# Every compile is one line of jobs.txt ("log object command..."), run by one pool.
jobs_file="$work/jobs.txt"
: >"$jobs_file"
compile() {  # library flags-variable source...: queues the sources' compiles into library's objects
  local lib=$1 flags=$2 src obj compiler
  shift 2
  mkdir -p "$work/obj/$lib"
  for src in "$@"; do
    obj="$work/obj/$lib/$(echo "${src#$work/}" | tr / _).o"
    compiler=$cc
    [[ "$src" == *.cpp ]] && compiler=$cxx
    echo "$work/$lib.log $obj $compiler ${!flags} -c $src -o $obj" >>"$jobs_file"
  done
}

sdl=$(unpack libsdl2)
# SDL 2.26 reads the audio context's rate on the calling thread, where a worker has no page:
# the game opens its sound from its primary thread. Later SDL asks the page's thread, as here.
sed -i 's/this->spec.freq = EM_ASM_INT_V(/this->spec.freq = MAIN_THREAD_EM_ASM_INT(/' \
  "$sdl/src/audio/emscripten/SDL_emscriptenaudio.c"
grep -q 'spec.freq = MAIN_THREAD_EM_ASM_INT(' "$sdl/src/audio/emscripten/SDL_emscriptenaudio.c"
# SDL 2.26's Emscripten audio takes the page for its only thread. The game opens and plays its
# sound from the primary thread, while the page's callbacks mix: without the patch they came
# before SDL had its buffer (and wrote a block of silence through the null pointer, over the
# first 4 KB of memory, the program's constant strings), mixed unlocked beside the game's
# changes, and ran on while a closing device freed what they use.
patch -d "$sdl" -p1 --quiet --forward <"$patches/sdl2-audio-threads.patch"
# SDL's own configuration for Emscripten, less what the game never opens: no OpenGL ES renderer
# (the game draws with the software one), joysticks, sensors, power, disk audio or shared
# objects; the dummy video driver stays for the headless runs.
mkdir -p sdl-config
sed -E -e '/define (SDL_AUDIO_DRIVER_DISK|SDL_JOYSTICK_EMSCRIPTEN|SDL_SENSOR_DUMMY)/d' \
  -e '/define (SDL_POWER_EMSCRIPTEN|SDL_LOADSO_DLOPEN|HAVE_DLOPEN|SDL_VIDEO_(RENDER_)?OPENGL)/d' \
  -e '/define (SDL_VIDEO_RENDER_OGL_ES2|SDL_VIDEO_OPENGL_ES2|SDL_VIDEO_OPENGL_EGL)/d' \
  "$sdl/include/SDL_config_emscripten.h" >sdl-config/SDL_config.h
sed -i '/#endif \/\* _SDL_config_emscripten_h_ \*\//i\
#define SDL_JOYSTICK_DISABLED 1\
#define SDL_SENSOR_DISABLED 1\
#define SDL_POWER_DISABLED 1\
#define SDL_LOADSO_DISABLED 1\
#define SDL_VIDEO_DRIVER_DUMMY 1' sdl-config/SDL_config.h
grep -q 'SDL_VIDEO_DRIVER_DUMMY' sdl-config/SDL_config.h
sdl_flags="-I$prefix/include/SDL2"  # its headers with this configuration
sdl_dirs=(. atomic audio audio/dummy audio/emscripten cpuinfo events file filesystem/emscripten
  haptic haptic/dummy hidapi joystick joystick/dummy loadso/dummy locale locale/dummy misc
  misc/dummy power render render/software sensor sensor/dummy stdlib libm thread thread/pthread
  timer timer/unix video video/yuv2rgb video/dummy video/emscripten)
for d in "${sdl_dirs[@]}"; do
  compile sdl sdl_flags "$sdl/src/$d"/*.c
done
cp "$sdl"/include/*.h "$prefix/include/SDL2/"
rm "$prefix"/include/SDL2/SDL_config_*.h
cp sdl-config/SDL_config.h "$prefix/include/SDL2/"

# SDL2_image: its own GIF reader and stb's PNG one, and PNG writing for the shots; every other
# format file compiles to nothing, as the table of formats still names them.
image=$(unpack libsdl2-image)
image_flags="-I$prefix/include/SDL2 -DBUILD_SDL -DUSE_STBIMAGE -DLOAD_GIF -DLOAD_PNG"
image_flags+=" -DSDL_IMAGE_SAVE_PNG=1"
compile image image_flags "$image"/IMG*.c
cp "$image/SDL_image.h" "$prefix/include/SDL2/"

modplug=$(unpack libmodplug)
modplug_flags="-DHAVE_SETENV -DHAVE_SINF -DMODPLUG_STATIC -DMODPLUG_BUILD"
modplug_flags+=" -I$modplug/src -I$modplug/src/libmodplug"
compile modplug modplug_flags "$modplug"/src/*.cpp
cp "$modplug/src/modplug.h" "$prefix/include/libmodplug/"

# SDL2_mixer: WAVE for the effects and MOD through libmodplug for the tune, no other codec.
mixer=$(unpack libsdl2-mixer)
mixer_flags="-I$prefix/include/SDL2 -I$prefix/include -I$mixer/include -I$mixer/src"
mixer_flags+=" -I$mixer/src/codecs -DBUILD_SDL -DMUSIC_WAV -DMUSIC_MOD_MODPLUG"
compile mixer mixer_flags "$mixer"/src/*.c "$mixer"/src/codecs/*.c
cp "$mixer/include/SDL_mixer.h" "$prefix/include/SDL2/"

# SQLite: its single source is generated from the source tree by its own tools, built for this
# machine; that runs beside the other compiles, and the one long compile of its result is queued
# first so that it never ends the build alone.
# No fsync: the page's files live in memory, and the game writes them through to the browser's
# storage itself after every transaction (an fsync in a worker cannot wait for that storage).
sqlite=$(unpack sqlite3)
mkdir -p sqlite-native obj/sqlite
sqlite_job="cd $work/sqlite-native && $sqlite/configure --disable-tcl && make sqlite3.c &&"
sqlite_job+=" $cc -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_NO_SYNC"
sqlite_job+=" -c sqlite3.c -o $work/obj/sqlite/sqlite3.o"
sed -i "1i $work/sqlite.log $work/obj/sqlite/sqlite3.o sh -c '$sqlite_job'" "$jobs_file"

# Each job appends to its library's log, and leaves its object only when it succeeded.
run_job() {
  local log=$1 obj=$2
  shift 2
  if ! "$@" >>"$log" 2>&1; then
    rm -f "$obj"
    echo "FAILED: $*" >>"$log"
    return 1
  fi
}
export -f run_job
if ! xargs -P "$jobs" -L 1 bash -c 'run_job "$@"' job <"$jobs_file"; then
  fail "$(grep -l '^FAILED' "$work"/*.log | head -n 1)"
fi
cp sqlite-native/sqlite3.h "$prefix/include/"
for lib in sdl:SDL2 image:SDL2_image mixer:SDL2_mixer modplug:modplug sqlite:sqlite3; do
  emar rcs "$prefix/lib/lib${lib#*:}.a" "$work/obj/${lib%%:*}"/*.o
done

cd "$cache"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
