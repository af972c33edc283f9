#!/bin/sh
# The autoplay bot in a real X window (Xvfb, the program's windowed path at
# real time), where the house adverts are drawn as in any windowed run: as
# a returning player it meets the robot selection's interstitial, waits for
# its close button, presses it, and goes on to win two levels.
#   windowed_autoplay.sh IRONSHIFT ASSETS [SECONDS]
set -e
exe=$1; assets=$2; seconds=${3:-270}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
printf '{"runs": 3}\n' > "$data/house_ads.json"
env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1280x720x24" \
    "$exe" --assets "$assets" --data-dir "$data" --scene StartUp --seed 4 --autoplay --autoplay-levels 2 \
    --seconds "$seconds" --log "$data/log.txt" > "$data/out.txt"
cat "$data/out.txt"
grep -q "^advert: interstitial closed after" "$data/out.txt" || { echo "no interstitial was met and closed"; exit 1; }
grep -q "^autoplay: won 2 of 2 levels" "$data/out.txt" || { echo "the bot did not win two levels"; exit 1; }
