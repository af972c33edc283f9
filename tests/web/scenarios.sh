#!/bin/sh
# Plays every scenario script of tests/scenarios/ on the browser build, under
# node, as ctest plays them on the desktop program: each must end with the
# exit code it ends with there (0).
#   tests/web/scenarios.sh BUILD_WEB_DIR [JOBS]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# One script (run by xargs below): its "# args:" line is shell words, quotes
# and all (--scene "The City 1"), as ctest passes them.
if [ "$1" = --one ]; then
  exe=$2; results=$3; script=$4
  name=$(basename "$script" .script)
  args=$(sed -n '1s/^# args://p' "$script")
  eval "set -- $args"
  start=$(date +%s)
  code=0
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ISH_QUIET_LOG=1 \
    "$root/tests/scenarios/run_scenario.sh" "$exe" "$root/assets" "$script" "$@" > "$results/$name.log" 2>&1 || code=$?
  echo "$code $(( $(date +%s) - start ))" > "$results/$name.code"
  exit 0
fi

build=$(cd "$1" && pwd)
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
exe=$build/ironshift-node
[ -x "$exe" ] || { echo "no $exe: build the web version first (tools/web/build.sh)"; exit 2; }
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

ls "$root"/tests/scenarios/*.script | xargs -P "$jobs" -n 1 "$0" --one "$exe" "$results"

passed=0; failed=0
for script in "$root"/tests/scenarios/*.script; do
  name=$(basename "$script" .script)
  set -- $(cat "$results/$name.code" 2>/dev/null || echo "none 0")
  if [ "$1" = 0 ]; then
    passed=$((passed + 1)); echo "web scenario $name: passed ($2 s)"
  else
    failed=$((failed + 1)); echo "web scenario $name: FAILED with exit code $1 (desktop: 0)"
    cut -c1-400 "$results/$name.log" | tail -20
  fi
done
echo "web scenarios: $passed passed, $failed failed"
[ "$failed" = 0 ]
