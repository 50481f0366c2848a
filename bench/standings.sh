#!/usr/bin/env bash
# bench/standings.sh BUILD_DIR
#
# Times build/talmira-standings recording a turn and writing the page together, on a history of
# 1,000 turns of 11 races whose names are 21 glyphs long (made by standings_history_maker), in a
# directory on tmpfs: the sample game's turn 42 is recorded again (its rows replaced) and the page
# written from the whole history, each run from the same history. The figure is the median wall
# time of BENCH_RUNS (51) runs after BENCH_WARMUP (5) untimed ones, fork and exec included, with
# the quartiles and the history's and the page's sizes. Target: the median within 50 ms. Exit
# status 1 when missed.
set -euo pipefail

build=${1:?usage: bench/standings.sh BUILD_DIR}
build=$(cd "$build" && pwd)
runs=${BENCH_RUNS:-51}
warmup=${BENCH_WARMUP:-5}
for program in talmira-standings talmira-make-sample-game \
    tests/tools/history/standings_history_maker; do
    [ -x "$build/$program" ] || { echo "bench: $build/$program is not built" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/talmira-standings-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/talmira-make-sample-game" "$work/game" > /dev/null
# Every race every turn, its place passing to the next race each turn, the scores climbing.
"$build/tests/tools/history/standings_history_maker" "$work/history.csv" --turns 1000 --races 11
cp "$work/history.csv" "$work/pristine.csv"

run() {
    cp "$work/pristine.csv" "$work/history.csv"
    local start=$EPOCHREALTIME
    "$build/talmira-standings" --history "$work/history.csv" --html "$work/page.html" \
        "$work/game" > /dev/null
    local end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./})))
}
for ((i = 0; i < warmup; i++)); do run > /dev/null; done
times=()
for ((i = 0; i < runs; i++)); do times+=("$(run)"); done
mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
microseconds() { printf '%d.%03d ms' $(($1 / 1000)) $(($1 % 1000)); }
median=${sorted[$((runs / 2))]}
rows=$(($(wc -l < "$work/history.csv") - 1))
echo "standings: record a turn and write the page, history of $rows rows" \
    "($(stat -c %s "$work/history.csv") bytes), page $(stat -c %s "$work/page.html") bytes"
echo "  median $(microseconds "$median") of $runs runs; quartiles" \
    "$(microseconds "${sorted[$((runs / 4))]}") to $(microseconds "${sorted[$((3 * runs / 4))]}")," \
    "fastest $(microseconds "${sorted[0]}"), slowest $(microseconds "${sorted[$((runs - 1))]}")"
if ((median <= 50000)); then
    echo "  target within 50 ms: PASS"
else
    echo "  target within 50 ms: FAIL"
    exit 1
fi
