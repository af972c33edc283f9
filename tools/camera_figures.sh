#!/bin/sh
# What the player sees of the form, over the autoplay bot's play of every
# level: "The City 1" level indices 0 to 9 and "The City 3" 10 to 14, one
# headless run each (first try), from the report's "camera" object.
#   tools/camera_figures.sh IRONSHIFT [SEED]
# Prints one line per level: "level index N: F frames, B blocked, W form in wall"
# (then up to three examples of what went wrong), and a total line; exits 1
# when any blocked or in-wall frame was counted.
set -e
exe=$1
seed=${2:-1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ISH_QUIET_LOG=1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
bad=0
for level in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do
  scene="The City 1"
  [ "$level" -ge 10 ] && scene="The City 3"
  rm -rf "$data/run"
  "$exe" --headless --data-dir "$data/run" --scene "$scene" --level "$level" --seed "$seed" \
    --autoplay --autoplay-levels 1 --seconds 600 --report "$data/report.json" >/dev/null 2>&1 || true
  python3 - "$data/report.json" "$level" <<'PY' || bad=1
import json, sys
camera = json.load(open(sys.argv[1]))["camera"]
print("level index %s: %d frames, %d blocked, %d form in wall"
      % (sys.argv[2], camera["frames"], camera["blocked_frames"], camera["form_in_wall_frames"]))
for e in camera["examples"][:3]:
    print("  ", json.dumps(e))
sys.exit(1 if camera["blocked_frames"] or camera["form_in_wall_frames"] else 0)
PY
done
[ "$bad" -eq 0 ] && echo "all levels: 0 blocked, 0 form in wall" || echo "some level had blocked or in-wall frames"
exit "$bad"
