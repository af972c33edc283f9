#!/bin/sh
# Shared set-up for ./run and ./test: installs the Debian packages the build
# needs (only those missing), then configures the build tree once.
#   tools/setup.sh BUILD_DIR [extra cmake arguments...]
set -e
build_dir=$1; shift

packages="cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libglm-dev libbullet-dev
  libsqlite3-dev nlohmann-json3-dev libspdlog-dev libcli11-dev libstb-dev libcpp-httplib-dev
  libfontconfig-dev fonts-dejavu-core libgl1-mesa-dri libegl-mesa0 xvfb xauth mesa-utils
  clang-14 libclang-rt-14-dev python3"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -q
  # Recommended packages stay on: the GL driver they bring makes a real
  # context possible on a machine without a GPU.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$(dirname "$0")/.." -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
fi
