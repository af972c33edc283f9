#!/bin/sh
# ./run --web: builds the browser version (installing what it needs first)
# and serves it on this machine; prints the address to open.
#   tools/web/run.sh [--port N] [--lan]
# --lan serves it to the local network too, so that a phone on the same
# network opens it by this machine's address.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
"$here/build.sh" "$root/build-web"
exec python3 "$here/serve.py" "$root/build-web/web" "$@"
