#!/bin/sh
# ./test --web: builds the browser version (installing what it needs first),
# then plays it in Debian's Chromium (tests/web/browser_test.mjs) and runs
# the scenario scripts on it under node (tests/web/scenarios.sh).
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-web
"$here/build.sh" "$build"
(cd "$root/tests/web" && npm install --no-audit --no-fund --loglevel=error)
status=0
node "$root/tests/web/browser_test.mjs" "$build" "$build/browser-test" || status=1
"$root/tests/web/scenarios.sh" "$build" || status=1
exit $status
