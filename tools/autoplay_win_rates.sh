#!/bin/sh
# Win rates of the autoplay bot: each level index played once per seed,
# headless, from the level's own start (first try only), in its own city:
# "The City 1" for indices 0 to 9, "The City 3" from 10 on.
#   tools/autoplay_win_rates.sh IRONSHIFT [FIRST_LEVEL LAST_LEVEL SEEDS]
# Prints one line per level: "level N: W/S won, mean T s of game time".
set -e
exe=$1
first=${2:-0}
last=${3:-7}
seeds=${4:-10}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ISH_QUIET_LOG=1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
level=$first
while [ "$level" -le "$last" ]; do
  won=0
  total=0
  scene="The City 1"
  [ "$level" -ge 10 ] && scene="The City 3"
  seed=1
  while [ "$seed" -le "$seeds" ]; do
    rm -rf "$data/run"
    # The first result line of the run is its first try.
    line=$("$exe" --headless --data-dir "$data/run" --scene "$scene" --level "$level" --seed "$seed" \
      --autoplay --autoplay-levels 1 --seconds 600 2>/dev/null | grep -E '^level [0-9]+: (won|failed)' | head -1)
    case "$line" in
      *won\ in*)
        won=$((won + 1))
        t=$(echo "$line" | sed 's/.*won in \([0-9.]*\) s.*/\1/')
        total=$(awk -v a="$total" -v b="$t" 'BEGIN { print a + b }')
        ;;
      *) echo "  level index $level, seed $seed: ${line:-no result}" ;;
    esac
    seed=$((seed + 1))
  done
  mean=0
  [ "$won" -gt 0 ] && mean=$(awk -v a="$total" -v n="$won" 'BEGIN { printf "%.1f", a / n }')
  echo "level index $level: $won/$seeds won, mean $mean s of game time per win"
  level=$((level + 1))
done
