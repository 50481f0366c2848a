#!/usr/bin/env bash
# bench/run.sh BUILD_DIR
#
# Times build/talmira on the sample game and counts its system calls:
#   1. the job against the floor (bench/floor.c) on tmpfs: median ratio <= 1.25
#   2. the job on an index of 32,000 messages against the empty index: <= 1.05
#   3. the system calls of the job (strace -c -f): <= 1,350, for the sample
#      game and for the same game with all 11 races taking part
#   4. the job and the floor on a real disk, where the fdatasync calls cost
#      what the disk takes: reported, no target
# Every timed run starts from a fresh copy of the same files. Exit status 1
# when a target is missed or a tool is missing.
#
# Knobs (environment): BENCH_ROUNDS (10) rounds of BENCH_RUNS (30) runs of
# each command, alternating which goes first; BENCH_WARMUP (5) per round;
# BENCH_DISK_RUNS (30); BENCH_DISK_DIR (BUILD_DIR) holds the on-disk copy.
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
rounds=${BENCH_ROUNDS:-10}
runs=${BENCH_RUNS:-30}
warmup=${BENCH_WARMUP:-5}
diskRuns=${BENCH_DISK_RUNS:-30}
diskParent=${BENCH_DISK_DIR:-$build}

missing=0
for tool in hyperfine strace cc perl; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        package=$tool
        [ "$tool" = cc ] && package=gcc
        echo "bench: '$tool' is missing; install it with: apt-get install $package" >&2
        missing=1
    fi
done
[ "$missing" = 0 ] || exit 1
for program in talmira talmira-make-sample-game talmira-messages; do
    [ -x "$build/$program" ] || { echo "bench: $build/$program is not built" >&2; exit 1; }
done
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" != tmpfs ]; then
    echo "bench: /dev/shm is not a tmpfs on this machine" >&2
    exit 1
fi

shm=$(mktemp -d /dev/shm/talmira-bench.XXXXXX)
disk=$(mktemp -d "$diskParent/talmira-bench-disk.XXXXXX")
trap 'rm -rf "$shm" "$disk"' EXIT
results=$build/bench
mkdir -p "$results"

cc -O2 -o "$results/floor" "$here/floor.c"
floorProgram=$results/floor
talmira=$build/talmira
freshCopy=$here/fresh-copy.sh

# The pristine game is the sample game as the host leaves it before a
# scoring run: the log of an earlier turn, and message files with an empty
# index.
pristine=$shm/pristine
"$build/talmira-make-sample-game" "$pristine" >/dev/null
"$talmira" "$pristine" >/dev/null
printf '\0\0' >"$pristine/messpnt.ext"
: >"$pristine/mess.ext"

# One reference run gives the byte counts that the floor writes.
reference=$shm/reference
cp -a "$pristine" "$reference"
"$talmira" "$reference" >"$shm/console"
sizeOf() { stat -c %s "$1"; }
consoleBytes=$(sizeOf "$shm/console")
logBytes=$(sizeOf "$reference/talmira.log")
lineCount=$(($(wc -l <"$reference/talmira.log") + 1))
participants=$((($(sizeOf "$reference/messpnt.ext") - 2) / 8))
messageLength=$(($(sizeOf "$reference/mess.ext") / participants))
floorArguments=("$consoleBytes" "$logBytes" "$lineCount" "$messageLength")

# The floor must leave files of the sizes the job leaves.
cp -a "$pristine" "$shm/floor-check"
"$floorProgram" "$shm/floor-check" "${floorArguments[@]}" >/dev/null
for file in talmira.log messpnt.ext mess.ext; do
    if [ "$(sizeOf "$shm/floor-check/$file")" != "$(sizeOf "$reference/$file")" ]; then
        echo "bench: the floor wrote $file unlike the job" >&2
        exit 1
    fi
done

# The same game with an index of 32,000 messages.
full=$shm/full-index
cp -a "$pristine" "$full"
perl "$here/make-index.pl" "$reference" "$full" 32000
"$build/talmira-messages" "$full" >/dev/null || { echo "bench: the 32,000 index is damaged" >&2; exit 1; }

# The same game with all 11 races taking part.
allRaces=$shm/all-races
cp -a "$pristine" "$allRaces"
for race in $(seq 0 10); do
    printf '\001\000' | dd of="$allRaces/gen.hst" bs=1 seek=$((46 + 2 * race)) conv=notrunc status=none
done

median() {
    sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
milliseconds() { awk -v s="$1" 'BEGIN { printf "%.3f ms", s * 1000 }'; }

# compare NAME PARENT COMMAND_A PRISTINE_A COMMAND_B PRISTINE_B ROUNDS RUNS
# Times A and B in rounds, alternating which goes first, each run on a fresh
# copy of its pristine directory in its own work directory under PARENT (the
# @WORK@ of its command). Sets medianA, medianB (seconds, the median of the
# round medians) and ratio (the median of the rounds' A / B).
compare() {
    local name=$1 parent=$2 commandA=$3 pristineA=$4 commandB=$5 pristineB=$6
    local roundCount=$7 runCount=$8
    local workA=$parent/$name-a workB=$parent/$name-b
    cp -a "$pristineA" "$workA"
    cp -a "$pristineB" "$workB"
    commandA=${commandA//@WORK@/$workA}
    commandB=${commandB//@WORK@/$workB}
    local prepareA="$freshCopy $pristineA $workA" prepareB="$freshCopy $pristineB $workB"
    local mediansA=() mediansB=() ratios=() order=() round csv a b
    local timeA=(-n A --prepare "$prepareA" "$commandA") timeB=(-n B --prepare "$prepareB" "$commandB")
    for ((round = 1; round <= roundCount; ++round)); do
        csv=$results/$name-round$round.csv
        if ((round % 2)); then order=("${timeA[@]}" "${timeB[@]}"); else order=("${timeB[@]}" "${timeA[@]}"); fi
        if ! hyperfine -N --style basic --output=null --runs "$runCount" --warmup "$warmup" \
            --export-csv "$csv" "${order[@]}" >"$results/hyperfine.log" 2>&1; then
            cat "$results/hyperfine.log" >&2
            exit 1
        fi
        a=$(awk -F, '$1 == "A" { print $4 }' "$csv")
        b=$(awk -F, '$1 == "B" { print $4 }' "$csv")
        mediansA+=("$a")
        mediansB+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')")
    done
    medianA=$(printf '%s\n' "${mediansA[@]}" | median)
    medianB=$(printf '%s\n' "${mediansB[@]}" | median)
    ratio=$(printf '%s\n' "${ratios[@]}" | median)
    printf '  %-12s rounds: %s\n' "$name" "$(printf '%s\n' "${ratios[@]}" | awk '{ printf "%.3f ", $1 }')"
}

failed=0
judge() {  # judge VALUE LIMIT: sets verdict to PASS or FAIL
    if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'; then verdict=PASS; else verdict=FAIL failed=1; fi
}

cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
virtual=
grep -qw hypervisor /proc/cpuinfo && virtual=", virtual machine"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores$virtual"
echo "kernel:  $(uname -sr); compiler: $("${cxx:-c++}" --version | head -1); $(date -u '+%F %H:%M UTC')"
echo "job:     $talmira on the sample game ($participants of 11 races take part, $lineCount report lines)"
echo "floor:   $floorProgram DIR ${floorArguments[*]}"
echo "runs:    $rounds rounds x $runs runs of each command, alternating, on tmpfs ($shm)"
echo

job="$talmira @WORK@"
floor="$floorProgram @WORK@ ${floorArguments[*]}"

echo "timing (round ratios):"
compare floor "$shm" "$job" "$pristine" "$floor" "$pristine" "$rounds" "$runs"
floorJob=$medianA floorTime=$medianB floorRatio=$ratio
compare index "$shm" "$job" "$full" "$job" "$pristine" "$rounds" "$runs"
fullTime=$medianA emptyTime=$medianB indexRatio=$ratio
compare disk "$disk" "$job" "$pristine" "$floor" "$pristine" 1 "$diskRuns"
diskJob=$medianA diskFloor=$medianB diskRatio=$ratio
echo

# System calls of one run each, on a fresh copy.
countCalls() {  # countCalls PRISTINE PROGRAM [ARGUMENTS...] -> total; table in $results
    local pristineDir=$1 program=$2 name
    shift 2
    name=$(basename "$pristineDir")-$(basename "$program")
    rm -rf "$shm/count"
    cp -a "$pristineDir" "$shm/count"
    strace -c -f -o "$results/strace-$name.txt" "$program" "$shm/count" "$@" >/dev/null
    awk '$NF == "total" { print $4 }' "$results/strace-$name.txt"
}
callsSample=$(countCalls "$pristine" "$talmira")
callsAllRaces=$(countCalls "$allRaces" "$talmira")
callsFloor=$(countCalls "$pristine" "$floorProgram" "${floorArguments[@]}")
echo "system calls of the job on the sample game (strace -c -f):"
cat "$results/strace-pristine-talmira.txt"
echo

fs=$(df --output=fstype "$disk" | tail -1)
judge "$floorRatio" 1.25
printf 'job / floor on tmpfs:          %6.3f  (job %s, floor %s)  target <= 1.25  %s\n' \
    "$floorRatio" "$(milliseconds "$floorJob")" "$(milliseconds "$floorTime")" "$verdict"
judge "$indexRatio" 1.05
printf '32,000 index / empty index:    %6.3f  (%s against %s)  target <= 1.05  %s\n' \
    "$indexRatio" "$(milliseconds "$fullTime")" "$(milliseconds "$emptyTime")" "$verdict"
judge "$callsSample" 1350
printf 'system calls, sample game:     %6d  (%d races take part; the floor makes %d)  target <= 1350  %s\n' \
    "$callsSample" "$participants" "$callsFloor" "$verdict"
judge "$callsAllRaces" 1350
printf 'system calls, all 11 races:    %6d  target <= 1350  %s\n' "$callsAllRaces" "$verdict"
printf 'on disk (%s, %s): job %s, floor %s, ratio %.3f  (no target)\n' \
    "$fs" "$diskParent" "$(milliseconds "$diskJob")" "$(milliseconds "$diskFloor")" "$diskRatio"
[ "$fs" != tmpfs ] || echo "note: $diskParent is a tmpfs; set BENCH_DISK_DIR to a directory on a disk"
exit "$failed"
