#!/bin/sh
# Installs the Debian packages the browser build and its test need (only those
# missing), and turns on Debian's source packages, from which the libraries
# are built for WebAssembly.
set -e
packages="emscripten binaryen dpkg-dev tcl cmake ninja-build python3 chromium
  libglm-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev libstb-dev fonts-dejavu-core"

if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
# node and npm: any installation will do (a node that comes with its own npm
# conflicts with Debian's npm package, so npm is asked for only when absent).
command -v node >/dev/null 2>&1 || packages="$packages nodejs"
command -v npm >/dev/null 2>&1 || packages="$packages npm"
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

# Source packages: a deb-src entry beside each deb entry of apt's sources
# (same addresses, suites and key).
src_list=/etc/apt/sources.list.d/ironshift-deb-src.sources
updated=""
if [ ! -f "$src_list" ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && \
   ! grep -qs '^deb-src' /etc/apt/sources.list; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -n 's/^Types: *deb *$/Types: deb-src/; p' "$f" >> "$tmp"
    echo >> "$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$tmp.list" || true
    [ -s "$tmp.list" ] && $sudo cp "$tmp.list" /etc/apt/sources.list.d/ironshift-deb-src.list
  fi
  grep -q '^Types: deb-src' "$tmp" && $sudo cp "$tmp" "$src_list"
  rm -f "$tmp" "$tmp.list"
  echo "Turned on Debian source packages"
  $sudo apt-get update -q
  updated=yes
fi

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  [ -n "$updated" ] || $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
fi
