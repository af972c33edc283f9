#!/bin/sh
# Builds the game's C and C++ libraries for WebAssembly from Debian's source
# packages into one static prefix, and prints that prefix's path.
#   tools/web/deps.sh
#
# The prefix lives outside the source tree, in the user's cache folder
# (IRONSHIFT_WEB_CACHE, else $XDG_CACHE_HOME/ironshift-web, else
# ~/.cache/ironshift-web), under a name made from a hash of this recipe and of
# the emscripten version: a fresh clone reuses it, and any change here
# builds a new one. A prefix is complete only once its "done" file exists; a
# half-built one (a stopped run) is built again.
#
# Emscripten's own ports download sources from the internet, so none are used.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"

cache=${IRONSHIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ironshift-web}
key=$( (cat "$0"; emcc --version | head -1) | sha256sum | cut -c1-16)
prefix=$cache/deps-$key
if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${IRONSHIFT_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
log=$work/log
echo "Building the web libraries into $prefix (log: $log.*)" >&2

cd "$work"
apt-get source -q libsdl2 libsdl2-ttf libsdl2-mixer freetype bullet sqlite3 > "$log.source" 2>&1 ||
  { cat "$log.source" >&2; exit 1; }
src() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# One CMake library: source folder, then its options.
cmake_lib() {
  name=$1; dir=$2; shift 2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" > "$log.$name" 2>&1 &&
  cmake --build "$work/build-$name" -j"$jobs" >> "$log.$name" 2>&1 &&
  cmake --install "$work/build-$name" >> "$log.$name" 2>&1 ||
  { tail -40 "$log.$name" >&2; echo "building $name for the web failed (log: $log.$name)" >&2; return 1; }
  echo "  $name done" >&2
}

sdl() {
  # Most of SDL's time goes to configure checks, each an emcc link.
  cmake_lib sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

others() {
  cmake_lib freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
  cmake_lib bullet "$(src bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF &&
  sqlite
}

sqlite() {
  # The amalgamation (one sqlite3.c) is made by the source's own native
  # build, then compiled for the web without threads or extension loading.
  dir=$(src sqlite3)
  ( mkdir -p "$work/build-sqlite" && cd "$work/build-sqlite" &&
    "$dir/configure" --disable-tcl > "$log.sqlite" 2>&1 &&
    make sqlite3.c >> "$log.sqlite" 2>&1 &&
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
      -DSQLITE_DEFAULT_MEMSTATUS=0 >> "$log.sqlite" 2>&1 &&
    emar rcs libsqlite3.a sqlite3.o &&
    mkdir -p "$prefix/lib" "$prefix/include" &&
    cp libsqlite3.a "$prefix/lib/" && cp sqlite3.h "$dir/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp sqlite3.h "$prefix/include/" ) ||
  { tail -40 "$log.sqlite" >&2; echo "building sqlite for the web failed (log: $log.sqlite)" >&2; return 1; }
  echo "  sqlite done" >&2
}

# SDL and the libraries that do not need it build side by side.
sdl & sdl_pid=$!
others & others_pid=$!
ok=yes
wait $sdl_pid || ok=""
wait $others_pid || ok=""
[ -n "$ok" ] || exit 1

cmake_lib sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON &
ttf_pid=$!
cmake_lib sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_INSTALL=ON &
mixer_pid=$!
wait $ttf_pid || ok=""
wait $mixer_pid || ok=""
[ -n "$ok" ] || exit 1

touch "$prefix/done"
echo "$prefix"
