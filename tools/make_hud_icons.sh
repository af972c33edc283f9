#!/bin/sh
# Redraws the HUD's icons in assets/ui/icons/ with tools/hud_icons.cpp.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -isystem /usr/include/stb "$here/tools/hud_icons.cpp" -o "$out/hud_icons"
"$out/hud_icons" write "$here/assets/ui/icons"
"$out/hud_icons" check "$here/assets/ui/icons"
echo "assets/ui/icons: icons drawn"
