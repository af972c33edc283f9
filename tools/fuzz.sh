#!/bin/sh
# Runs the libFuzzer targets of a fuzz build (tests/fuzz/CMakeLists.txt),
# each from a copy of its seed corpus (the checked-in seeds stay as they
# are) with its dictionary when it has one, a few at a time, and prints one
# line per target: executions, coverage (edges and features) and the corpus
# size reached. Any finding fails the run, with the end of the target's log
# and the input that found it kept under the artifacts folder.
#
#   tools/fuzz.sh [--build DIR] [--seconds S | --total S] [--jobs J] [--seed N] [--keep DIR] [TARGET...]
#     --build    the fuzz build tree (default build-fuzz)
#     --seconds  how long each target runs (default 40)
#     --total    instead: the whole run's wall time; each target gets an
#                equal share of it (S / rounds of J targets, at least 10 s),
#                so the run takes about S however many targets and cores
#     --jobs     targets run at once (default 2)
#     --seed     libFuzzer's random seed (default: a new one each run); a
#                fixed seed makes a short run repeat the same inputs, so a
#                check run fails on a fault in the code, not on chance
#     --keep     keep each target's grown corpus in DIR/TARGET (default: a
#                temporary folder, removed)
#     TARGET     names such as "scene" or "wav" (default: every target built)
set -e
cd "$(dirname "$0")/.."
build=build-fuzz
seconds=40
total=""
jobs=2
keep=""
seed=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --total) total=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "tools/fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
targets="$*"
if [ -z "$targets" ]; then
  for t in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$t" ] && targets="$targets $(basename "$t" | sed 's/^fuzz_//')"
  done
fi
[ -n "$targets" ] || { echo "tools/fuzz.sh: no fuzz targets in $build/tests/fuzz" >&2; exit 2; }
for n in "$seconds" "$jobs" ${total:+"$total"} ${seed:+"$seed"}; do
  case "$n" in ''|*[!0-9]*|0) echo "tools/fuzz.sh: $n: expected a whole number above 0" >&2; exit 2 ;; esac
done
count=$(echo $targets | wc -w)
if [ -n "$total" ]; then
  # Targets run in rounds of $jobs, each round as long as one target's run.
  rounds=$(( (count + jobs - 1) / jobs ))
  seconds=$(( total / rounds ))
  [ "$seconds" -ge 10 ] || seconds=10
fi
echo "fuzzing $count targets, $seconds s each, $jobs at a time"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

# One target: its log in $work/NAME.log, its exit status in $work/NAME.rc.
fuzz_one() {
  name=$1
  corpus=${keep:+$keep/$name}
  [ -n "$corpus" ] || corpus="$work/corpus-$name"
  mkdir -p "$corpus" "$artifacts/$name"
  cp -r tests/fuzz/corpus/"$name"/. "$corpus"/ 2>/dev/null || true
  dict=""
  [ -f tests/fuzz/"$name".dict ] && dict="-dict=tests/fuzz/$name.dict"
  rc=0
  # One input running 30 s is a hang and a finding (libFuzzer's own limit,
  # 20 minutes, would hold the run instead of failing it).
  ISH_QUIET_LOG=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
    "$build/tests/fuzz/fuzz_$name" "$corpus" $dict -max_total_time="$seconds" -timeout=30 ${seed:+-seed=$seed} -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name/" > "$work/$name.log" 2>&1 || rc=$?
  echo "$rc" > "$work/$name.rc"
}

running=0
for name in $targets; do
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

failed=0
for name in $targets; do
  log="$work/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corp=$(echo "$last" | sed -n 's/.* corp: \([^ ]*\).*/\1/p')
  printf '%-10s %10s runs  cov %5s  ft %6s  corpus %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
  if [ "$(cat "$work/$name.rc" 2>/dev/null || echo 1)" != 0 ]; then
    tail -60 "$log"
    echo "fuzz target $name found a fault (its input is under $artifacts/$name)"
    failed=1
  fi
done
exit "$failed"
