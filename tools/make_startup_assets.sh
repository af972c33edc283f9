#!/bin/sh
# Rebuilds the start-up screens' files in assets/startup/ (the "GameId"
# prefix the StartUp scene stores is "startup/"): the pictures, drawn by
# tools/startup_assets.cpp, and the privacy text, enciphered from
# tools/startup_text/UserContent.txt with the game's string cipher.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -I"$here" -isystem /usr/include/stb \
    "$here/tools/startup_assets.cpp" "$here/game/startup/StringCipher.cpp" -o "$out/startup_assets"
mkdir -p "$here/assets/startup"
"$out/startup_assets" pictures "$here/assets/startup"
"$out/startup_assets" encipher "$here/tools/startup_text/UserContent.txt" "$here/assets/startup/UserContent.txt"
"$out/startup_assets" decipher "$here/assets/startup/UserContent.txt" | cmp - "$here/tools/startup_text/UserContent.txt"
echo "assets/startup: pictures and privacy text written"
