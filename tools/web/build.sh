#!/bin/sh
# Builds the browser version of the game (installing what it needs first):
#   tools/web/build.sh [BUILD_DIR]      (default: build-web beside this clone's sources)
# Leaves BUILD_DIR/web/ with index.html, ironshift.js, ironshift.wasm and
# ironshift.data (the assets and the font), ready to be served, and
# BUILD_DIR/ironshift-node, which runs the same build under node (headless
# runs and scenario scripts).
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-web}
. "$here/env.sh"

"$here/packages.sh"
prefix=$("$here/deps.sh")

# A build folder configured for another prefix (the recipe changed) is
# configured again.
mkdir -p "$build"
if [ ! -f "$build/build.ninja" ] || ! grep -q "^ISH_WEB_DEPS:PATH=$prefix\$" "$build/CMakeCache.txt" 2>/dev/null; then
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DISH_WEB_DEPS="$prefix" \
    -DISH_BUILD_TESTS=OFF -DISH_BUILD_BENCH=OFF > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
fi
cmake --build "$build" --target ironshift ironshift_web
