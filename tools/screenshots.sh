#!/bin/sh
# The screenshot gallery: the same pictures every run, drawn offscreen on the
# software renderer with fixed seeds and fixed frame steps.
#   tools/screenshots.sh OUT [IRONSHIFT] [SIZES]
# Every scene is drawn with the shadows it asks for (--shadows scene), not
# the run-time choice a slow renderer would make, so the pictures do not
# depend on how busy the machine is.
# OUT gets one folder per size (SIZES: "1280x720 2400x1080" unless given),
# each with
#   scene_NN_NAME.png        every scene of the build order as it opens
#   cityN_start.png          the moment after Start (N = 1, 3)
#   cityN_fight.png          mid-fight, the autoplay bot playing
#   cityN_explosion.png      an explosion in the fight
#   cityN_FORM.png           each form after its transformation
#   cityN_FORM_changing.png  the same transformation half-way
#   cityN_flying.png         the plane over the city
#   cityN_success.png        the success dialog (the bot has won the level)
#   cityN_failed.png         the failed dialog (the robot walked into the river)
#   cityN_briefing.png       the briefing over the mission dialog
#   cityN_paused.png         the pause panel
#   city1_hit_taken.png      the fight, the frame after the robot was hit (the red edge)
#   city1_hit.png            the fight, the frame after a shot hit a target (the hit marker)
# and index.txt, one line per picture saying what it should show. Other
# engineers add moments by adding a script below: every "screenshot NAME"
# line in a script writes OUT/SIZE/NAME.
set -e
out=${1:?usage: tools/screenshots.sh OUT [IRONSHIFT] [SIZES]}
here=$(cd "$(dirname "$0")/.." && pwd)
exe=${2:-$here/build/ironshift}
sizes=${3:-"1280x720 2400x1080"}
unset DISPLAY
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ISH_QUIET_LOG=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# run SIZE_DIR W H SCRIPT ARGS...: one run of the game with a script whose
# "screenshot NAME" lines are rewritten to land in SIZE_DIR; fresh data folder.
run() {
  dir=$1 w=$2 h=$3 script=$4
  shift 4
  sed "s|^screenshot \(.*\)$|screenshot $dir/\1|" "$script" > "$work/run.script"
  rm -rf "$work/data"
  if ! "$exe" --data-dir "$work/data" --width "$w" --height "$h" --shadows scene --script "$work/run.script" "$@" \
      > "$work/out.txt" 2> "$work/err.txt"; then
    echo "screenshots: a run failed ($*):" >&2
    tail -5 "$work/err.txt" >&2
    return 1
  fi
}

scene_names() {
  python3 -c 'import json,sys; print("\n".join(json.load(open(sys.argv[1]))["scenes"]))' "$here/assets/build.json" 2>/dev/null ||
    sed -n 's/^ *"\([^"]*\)",\{0,1\}$/\1/p' "$here/assets/build.json"
}

cat > "$work/scene.script" <<'EOF'
frames 40
screenshot SHOT
EOF

# The cities' moments: level index 2 of "The City 1" and 10 of "The City 3";
# the forms at index 5 of "The City 1", where the air forms open.
cat > "$work/start.script" <<'EOF'
frames 2
click StartButton
wait 6
screenshot CITY_start.png
EOF
# Each form from the robot, so that each change plays that form's own
# animation model (1.2 s in: half folded, sparks and the flash), with a
# change back to the robot between them; the last change back is caught
# with its sparks over the old form (2.8 s in).
cat > "$work/forms.script" <<'EOF'
frames 2
click StartButton
wait 6
click GroundButton
wait 1.2
screenshot CITY_ground_changing.png
wait 4
screenshot CITY_ground.png
click RobotButton
wait 5
click BikeButton
wait 1.2
screenshot CITY_bike_changing.png
wait 4
screenshot CITY_bike.png
click RobotButton
wait 5
click HelicopterButton
wait 1.2
screenshot CITY_helicopter_changing.png
wait 4
screenshot CITY_helicopter.png
click RobotButton
wait 6
click PlaneButton
wait 1.2
screenshot CITY_plane_changing.png
wait 4
screenshot CITY_plane.png
click RobotButton
wait 2.8
screenshot CITY_robot_changing.png
wait 3.5
screenshot CITY_robot.png
click PlaneButton
wait 5.5
click TakeOffButton
wait 2.5
stick playerjoystick 0.3 0.4
wait 3
screenshot CITY_flying.png
EOF
cat > "$work/fight.script" <<'EOF'
wait 38
screenshot CITY_fight.png
EOF
cat > "$work/failed.script" <<'EOF'
frames 1
click StartButton
wait 5.2
stick playerjoystick 0 1
wait 42
release playerjoystick
frames 2
screenshot CITY_failed.png
EOF
cat > "$work/success.script" <<'EOF'
wait 590
EOF
cat > "$work/hud.script" <<'EOF'
frames 5
screenshot CITY_briefing.png
wait 5.2
click StartButton
wait 1
click PauseButton
frames 2
screenshot CITY_paused.png
EOF
# With the bot playing (seed 3, 0.05 s frames): the times of a hit taken and a hit made.
cat > "$work/hits.script" <<'EOF'
wait 22
screenshot CITY_hit_taken.png
wait 14.1
screenshot CITY_hit.png
EOF

index="$out/index.txt"
: > "$index"
for size in $sizes; do
  w=${size%x*}
  h=${size#*x}
  dir="$out/$size"
  mkdir -p "$dir"
  n=0
  scene_names | while read -r name; do
    file=$(printf 'scene_%02d_%s.png' "$n" "$(echo "$name" | tr ' ' '_')")
    sed "s|SHOT|$file|" "$work/scene.script" > "$work/this_scene.script"
    # The gameplay scenes at a level of their own ("The City 3" plays 10 to 14).
    level=0
    [ "$name" = "The City 3" ] && level=10
    run "$dir" "$w" "$h" "$work/this_scene.script" --scene "$n" --level "$level"
    echo "$size/$file: the scene \"$name\" (build index $n) as it opens on a first run" >> "$index"
    n=$((n + 1))
  done
  for city in 1 3; do
    # The forms where every one is open (the air forms from level index 5).
    if [ "$city" = 1 ]; then scene=8 level=2 forms_level=5; else scene=9 level=10 forms_level=10; fi
    for s in start forms fight failed hud hits; do sed "s/CITY/city$city/g" "$work/$s.script" > "$work/c_$s.script"; done
    run "$dir" "$w" "$h" "$work/c_start.script" --scene "$scene" --level "$level"
    run "$dir" "$w" "$h" "$work/c_hud.script" --scene "$scene" --level "$level"
    if [ "$city" = 1 ]; then
      run "$dir" "$w" "$h" "$work/c_hits.script" --scene "$scene" --level "$level" --autoplay --seed 3 --dt 0.05
      echo "$size/city1_hit_taken.png: \"The City 1\", the fight a frame after the robot was hit (red screen edge)" >> "$index"
      echo "$size/city1_hit.png: \"The City 1\", the fight a frame after a shot hit a target (hit marker, target bars)" >> "$index"
    fi
    run "$dir" "$w" "$h" "$work/c_forms.script" --scene "$scene" --level "$forms_level" --dt 0.05
    run "$dir" "$w" "$h" "$work/c_fight.script" --scene "$scene" --level "$level" --autoplay --seed 3 --dt 0.05
    # The explosion: the fight a little later, the frame after a kill.
    sed 's/fight/explosion/; s/wait 38/wait 39.6/' "$work/c_fight.script" > "$work/c_explosion.script"
    run "$dir" "$w" "$h" "$work/c_explosion.script" --scene "$scene" --level "$level" --autoplay --seed 3 --dt 0.05
    if [ "$city" = 1 ]; then
      run "$dir" "$w" "$h" "$work/c_failed.script" --scene 8 --level 0 --dt 0.05
    else
      run "$dir" "$w" "$h" "$work/c_failed.script" --scene 9 --level 12 --dt 0.05
    fi
    # The success dialog: the bot plays the level until it has won it.
    rm -rf "$work/data"
    "$exe" --data-dir "$work/data" --width "$w" --height "$h" --shadows scene --scene "$scene" --level "$level" --autoplay \
      --autoplay-levels 1 --seed 3 --dt 0.05 --seconds 900 --screenshot "$dir/city${city}_success.png" \
      > "$work/out.txt" 2> "$work/err.txt" || { tail -5 "$work/err.txt" >&2; exit 1; }
    for f in start fight explosion failed success flying briefing paused; do
      echo "$size/city${city}_$f.png: \"The City $city\", $f" >> "$index"
    done
    for form in ground bike helicopter plane robot; do
      echo "$size/city${city}_${form}_changing.png: \"The City $city\", the change to the $form half-way (from the robot: that form's animation model; to the robot: the sparks over the old form)" >> "$index"
      echo "$size/city${city}_${form}.png: \"The City $city\", the $form after its transformation" >> "$index"
    done
  done
done
echo "screenshots: $(find "$out" -name '*.png' | wc -l) pictures in $out (see $index)"
