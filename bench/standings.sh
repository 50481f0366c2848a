#!/usr/bin/env bash
# bench/standings.sh BUILD_DIR
#
# Times build/talmira-standings recording a turn with its page, and its feed where the program
# writes one (its --help names --feed), on a history of 1,000 turns of 11 races whose names are
# 21 glyphs long, each row with its recorded time and game (made by standings_history_maker),
# in the game's directory on tmpfs: the sample game's turn 42 is recorded again (its rows
# replaced) and the page written from the whole history. It is timed against the floor of such a recording (bench/standings_floor.c: the
# history read whole, files of the lengths the run writes written, flushed and renamed) in
# alternating pairs (bench/pairs.c), each run on a fresh copy of the same files:
#   1. recording / floor: the median of the pairs' ratios <= 2 (aim 1.5)
#   2. reading the history alone (--no-record --no-page) / floor: reported, no target
#   3. recording on an empty history / recording on the long one: reported, no target (the
#      part of a recording that the history's length does not change, mostly the process's start)
# Every figure is printed, each side's median and quartiles, each ratio's spread over the pairs.
# Exit status 1 when the target is missed or a tool is missing.
#
# Knobs (environment): BENCH_PAIRS (300) timed pairs, after BENCH_WARMUP (10) untimed ones.
set -euo pipefail

build=${1:?usage: bench/standings.sh BUILD_DIR}
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pairCount=${BENCH_PAIRS:-300}
warmup=${BENCH_WARMUP:-10}
for knob in "pairCount BENCH_PAIRS 1" "warmup BENCH_WARMUP 0"; do
    read -r variable name least <<<"$knob"
    if ! [[ ${!variable} =~ ^[0-9]{1,6}$ ]] || ((10#${!variable} < least)); then
        echo "bench: $name must be a whole number, at least $least" >&2
        exit 1
    fi
done
command -v cc >/dev/null 2>&1 || { echo "bench: 'cc' is missing; install it with: apt-get install gcc" >&2; exit 1; }
for program in talmira-standings talmira-make-sample-game \
    tests/tools/history/standings_history_maker; do
    [ -x "$build/$program" ] || { echo "bench: $build/$program is not built" >&2; exit 1; }
done
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" != tmpfs ]; then
    echo "bench: /dev/shm is not a tmpfs on this machine" >&2
    exit 1
fi

shm=$(mktemp -d /dev/shm/talmira-standings-bench.XXXXXX)
trap 'rm -rf "$shm"' EXIT
results=$build/bench
mkdir -p "$results"
cc -O2 -o "$results/standings_floor" "$here/standings_floor.c"
cc -O2 -o "$results/pairs" "$here/pairs.c"
floorProgram=$results/standings_floor
pairsProgram=$results/pairs
freshCopy=$here/fresh-copy.sh
standings=$build/talmira-standings
# shellcheck source=bench/pairs_timing.sh
. "$here/pairs_timing.sh"

# The pristine game: the sample game and, beside its host files, a history of 1,000 turns in
# which every race takes part every turn, its place passing to the next race each turn, the
# scores climbing. The empty one holds the game alone.
history=talmira-history.csv
page=talmira-standings.html
feed=talmira-standings.atom
empty=$shm/empty
pristine=$shm/pristine
"$build/talmira-make-sample-game" "$empty" >/dev/null
cp -a "$empty" "$pristine"
# Its rows carry the game and a recorded time, as a history that the program recorded does: the
# game is the one that a recording of the sample game writes.
cp -a "$empty" "$shm/probe"
"$standings" --no-page "$shm/probe" >/dev/null
gameLine=$(sed -n 2p "$shm/probe/$history")
gameLine=${gameLine%$'\r'}
rm -rf "$shm/probe"
"$build/tests/tools/history/standings_history_maker" "$pristine/$history" --turns 1000 --races 11 \
    --game "${gameLine##*,}"

# One reference run gives the lengths that the floor writes, in the directory where the timed
# job runs, as the page and the summary name it.
written=("$history" "$page")
if "$standings" --help | grep -q -- '--feed'; then written+=("$feed"); fi
cp -a "$pristine" "$shm/record-a"
"$standings" "$shm/record-a" >/dev/null
reference=$shm/reference
cp -a "$shm/record-a" "$reference"
rm -rf "$shm/record-a"
floorArguments=(@WORK@/"$history")
for file in "${written[@]}"; do
    [ -f "$reference/$file" ] || { echo "bench: the reference run wrote no $file" >&2; exit 1; }
    floorArguments+=(@WORK@/"$file" "$(stat -c %s "$reference/$file")")
done

# The floor must leave files of the sizes the job leaves.
cp -a "$pristine" "$shm/floor-check"
"$floorProgram" "${floorArguments[@]//@WORK@/$shm/floor-check}"
for file in "${written[@]}"; do
    if [ "$(stat -c %s "$shm/floor-check/$file")" != "$(stat -c %s "$reference/$file")" ]; then
        echo "bench: the floor wrote $file unlike the job" >&2
        exit 1
    fi
done

rows=$(($(wc -l <"$pristine/$history") - 1))
describeMachine "$build"
echo "job:     $standings on the sample game's turn 42 and a history of $rows rows" \
    "($(stat -c %s "$pristine/$history") bytes); writes ${written[*]}"
echo "sizes:   $(for file in "${written[@]}"; do printf '%s %s bytes; ' "$file" "$(stat -c %s "$reference/$file")"; done)"
echo "floor:   $floorProgram ${floorArguments[*]}"
echo "pairs:   $pairCount alternating pairs after $warmup untimed, on tmpfs ($shm)"
echo

job=("$standings" @WORK@)
reading=("$standings" --no-record --no-page @WORK@)
floor=("$floorProgram" "${floorArguments[@]}")

compare record "$shm" "$pairCount" "$pristine" job "$pristine" floor
judge "$ratio" 2
printf 'recording / floor:       %.3f %s  target <= 2 (aim 1.5)  %s\n' "$ratio" "$(spread)" "$verdict"
printf '  recording %s; floor %s\n' "$(sideTimes "$medianA" "$lowA" "$highA")" \
    "$(sideTimes "$medianB" "$lowB" "$highB")"
compare read "$shm" "$pairCount" "$pristine" reading "$pristine" floor
printf 'reading alone / floor:   %.3f %s  (no target)\n' "$ratio" "$(spread)"
printf '  reading %s; floor %s\n' "$(sideTimes "$medianA" "$lowA" "$highA")" \
    "$(sideTimes "$medianB" "$lowB" "$highB")"
compare empty "$shm" "$pairCount" "$empty" job "$pristine" job
printf 'empty history / long:    %.3f %s  (no target)\n' "$ratio" "$(spread)"
printf '  on the empty history %s; on the long one %s\n' "$(sideTimes "$medianA" "$lowA" "$highA")" \
    "$(sideTimes "$medianB" "$lowB" "$highB")"
exit "$failed"
