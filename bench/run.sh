#!/usr/bin/env bash
# bench/run.sh BUILD_DIR
#
# Times build/talmira on the sample game with all 11 races taking part, on
# tmpfs, and counts its system calls:
#   1. the job against the floor (bench/floor.c): the median of the pairs'
#      ratios <= 1.05
#   2. the job on an index of 32,000 messages against the empty index: <= 1.10
#      (a run reads every counted entry, in chunks of 8 KiB)
#   3. the system calls of the job (strace -c -f) above the floor's: <= 20 on
#      exactly spelled files; <= 50 with the five host files spelled in
#      capitals; <= 50 with a relative data directory
#   4. the job and the floor on a real disk, where the fdatasync calls cost
#      what the disk takes: reported, no target
# Two commands are timed in alternating pairs (bench/pairs.c), each run on a
# fresh copy of the same files; every ratio comes with its spread over the
# pairs. Exit status 1 when a target is missed or a tool is missing.
#
# Knobs (environment): BENCH_PAIRS (300) timed pairs, after BENCH_WARMUP (10)
# untimed ones; BENCH_DISK_PAIRS (30); BENCH_DISK_DIR (BUILD_DIR) holds the
# on-disk copy.
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pairCount=${BENCH_PAIRS:-300}
warmup=${BENCH_WARMUP:-10}
diskPairs=${BENCH_DISK_PAIRS:-30}
diskParent=${BENCH_DISK_DIR:-$build}
for knob in "pairCount BENCH_PAIRS 1" "diskPairs BENCH_DISK_PAIRS 1" "warmup BENCH_WARMUP 0"; do
    read -r variable name least <<<"$knob"
    if ! [[ ${!variable} =~ ^[0-9]{1,6}$ ]] || ((10#${!variable} < least)); then
        echo "bench: $name must be a whole number, at least $least" >&2
        exit 1
    fi
done

missing=0
for tool in strace cc perl; do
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
cc -O2 -o "$results/pairs" "$here/pairs.c"
floorProgram=$results/floor
pairsProgram=$results/pairs
talmira=$build/talmira
freshCopy=$here/fresh-copy.sh
hostFiles=(race.nm gen.hst nextturn.hst pdata.hst xyplan.dat)
writtenFiles=(talmira.log messpnt.ext mess.ext)

# The pristine game is the sample game with all 11 races taking part, as the
# host leaves it before a scoring run: the log of an earlier turn, and
# message files with an empty index.
pristine=$shm/pristine
"$build/talmira-make-sample-game" "$pristine" >/dev/null
for race in $(seq 0 10); do
    printf '\001\000' | dd of="$pristine/gen.hst" bs=1 seek=$((46 + 2 * race)) conv=notrunc status=none
done
"$talmira" "$pristine" >/dev/null
printf '\0\0' >"$pristine/messpnt.ext"
: >"$pristine/mess.ext"

# One reference run gives the byte counts that the floor writes. It runs in
# the directory where the timed job will run, as the console names it.
cp -a "$pristine" "$shm/floor-a"
"$talmira" "$shm/floor-a" >"$shm/console"
reference=$shm/reference
cp -a "$shm/floor-a" "$reference"
sizeOf() { stat -c %s "$1"; }
consoleBytes=$(sizeOf "$shm/console")
logBytes=$(sizeOf "$reference/talmira.log")
lineCount=$(($(wc -l <"$reference/talmira.log") + 1))
participants=$((($(sizeOf "$reference/messpnt.ext") - 2) / 8))
messageLength=$(($(sizeOf "$reference/mess.ext") / participants))
floorArguments=("$consoleBytes" "$logBytes" "$lineCount" "$messageLength")
[ "$participants" = 11 ] || { echo "bench: $participants races take part, not 11" >&2; exit 1; }

# The floor must leave files of the sizes the job leaves.
cp -a "$pristine" "$shm/floor-check"
"$floorProgram" "$shm/floor-check" "${floorArguments[@]}" >"$shm/floor-console"
for file in "${writtenFiles[@]}"; do
    if [ "$(sizeOf "$shm/floor-check/$file")" != "$(sizeOf "$reference/$file")" ]; then
        echo "bench: the floor wrote $file unlike the job" >&2
        exit 1
    fi
done
[ "$(sizeOf "$shm/floor-console")" = "$consoleBytes" ] || { echo "bench: the floor's console differs" >&2; exit 1; }

# The same game with an index of 32,000 messages.
full=$shm/full-index
cp -a "$pristine" "$full"
perl "$here/make-index.pl" "$reference" "$full" 32000
"$build/talmira-messages" "$full" >/dev/null || { echo "bench: the 32,000 index is damaged" >&2; exit 1; }

# The same game with the five host files spelled in capitals.
capitals=$shm/capitals
cp -a "$pristine" "$capitals"
for file in "${hostFiles[@]}"; do
    mv "$capitals/$file" "$capitals/${file^^}"
done

# shellcheck source=bench/pairs_timing.sh
. "$here/pairs_timing.sh"

describeMachine "$build"
echo "job:     $talmira on the sample game ($participants of 11 races take part, $lineCount report lines)"
echo "floor:   $floorProgram DIR ${floorArguments[*]}"
echo "pairs:   $pairCount alternating pairs after $warmup untimed, on tmpfs ($shm)"
echo

job=("$talmira" @WORK@)
floor=("$floorProgram" @WORK@ "${floorArguments[@]}")

compare floor "$shm" "$pairCount" "$pristine" job "$pristine" floor
judge "$ratio" 1.05
printf 'job / floor on tmpfs:        %.3f %s; job %s, floor %s  target <= 1.05  %s\n' \
    "$ratio" "$(spread)" "$(milliseconds "$medianA")" "$(milliseconds "$medianB")" "$verdict"
compare index "$shm" "$pairCount" "$full" job "$pristine" job
judge "$ratio" 1.10
printf '32,000 index / empty index:  %.3f %s; %s against %s  target <= 1.10  %s\n' \
    "$ratio" "$(spread)" "$(milliseconds "$medianA")" "$(milliseconds "$medianB")" "$verdict"

# System calls of one run each, on a fresh copy. A job must leave the bytes
# of the reference run, so that a run that fails early cannot pass.
countCalls() {  # countCalls NAME PRISTINE DIRECTORY PROGRAM [ARGUMENTS...] -> total
    local name=$1 pristineDir=$2 directory=$3 program=$4 file
    shift 4
    rm -rf "$shm/count"
    cp -a "$pristineDir" "$shm/count"
    if ! (cd "$shm" && strace -c -f -o "$results/strace-$name.txt" "$program" "$directory" "$@" >/dev/null); then
        echo "bench: the $name run failed" >&2
        exit 1
    fi
    if [ "$program" = "$talmira" ]; then
        for file in "${writtenFiles[@]}"; do
            cmp -s "$shm/count/$file" "$reference/$file" || { echo "bench: the $name run wrote another $file" >&2; exit 1; }
        done
    fi
    awk '$NF == "total" { print $4 }' "$results/strace-$name.txt"
}
callsFloor=$(countCalls floor "$pristine" "$shm/count" "$floorProgram" "${floorArguments[@]}")
callsExact=$(countCalls exact "$pristine" "$shm/count" "$talmira")
callsCapitals=$(countCalls capitals "$capitals" "$shm/count" "$talmira")
callsRelative=$(countCalls relative "$pristine" count "$talmira")
echo
echo "system calls of the job on exactly spelled files, and of the floor (strace -c -f):"
callsOf() { awk '/^-/ { body = !body; next } body && $NF != "total" { print $NF, $4 }' "$1"; }
join -a1 -a2 -e0 -o 0,1.2,2.2 <(callsOf "$results/strace-exact.txt" | sort) \
    <(callsOf "$results/strace-floor.txt" | sort) |
    sort -k2,2nr -k1,1 | awk 'BEGIN { printf "  %-20s %6s %6s\n", "call", "job", "floor" }
        { printf "  %-20s %6d %6d\n", $1, $2, $3 }'
echo

judgeCalls() {  # judgeCalls LABEL CALLS LIMIT
    judge $(($2 - callsFloor)) "$3"
    printf '%-28s %5d, %+d against the floor'"'"'s %d  target <= +%d  %s\n' \
        "$1" "$2" $(($2 - callsFloor)) "$callsFloor" "$3" "$verdict"
}
judgeCalls 'system calls, exact names:' "$callsExact" 20
judgeCalls 'system calls, capitals:' "$callsCapitals" 50
judgeCalls 'system calls, relative dir:' "$callsRelative" 50

fs=$(df --output=fstype "$disk" | tail -1)
compare disk "$disk" "$diskPairs" "$pristine" job "$pristine" floor
printf 'on disk (%s, %s): job / floor %.3f %s; job %s, floor %s  (no target)\n' \
    "$fs" "$diskParent" "$ratio" "$(spread)" "$(milliseconds "$medianA")" "$(milliseconds "$medianB")"
[ "$fs" != tmpfs ] || echo "note: $diskParent is a tmpfs; set BENCH_DISK_DIR to a directory on a disk"
exit "$failed"
