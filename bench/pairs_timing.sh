# bench/pairs_timing.sh, sourced by the bench scripts: two commands timed in alternating pairs
# (bench/pairs.c), each run on a fresh copy of its files (bench/fresh-copy.sh), and the figures
# and verdicts printed from them. The sourcing script sets results (the folder of the pairs'
# times), pairsProgram, freshCopy and warmup (the untimed pairs).

quantiles() {  # sorted values on input -> "median Q1 Q3 min max"
    awk '{ v[NR] = $1 }
        function at(p,  h, i) { h = (NR - 1) * p + 1; i = int(h); return i < NR ? v[i] + (h - i) * (v[i + 1] - v[i]) : v[i] }
        END { printf "%.6f %.6f %.6f %.6f %.6f\n", at(0.5), at(0.25), at(0.75), v[1], v[NR] }'
}
milliseconds() { awk -v n="$1" 'BEGIN { printf "%.3f ms", n / 1e6 }'; }

# compare NAME PARENT PAIRS PRISTINE_A COMMAND_A PRISTINE_B COMMAND_B
# Times A and B (the names of arrays of words) in alternating pairs, each run
# on a fresh copy of its pristine directory in its own work directory under
# PARENT (the @WORK@ of its command). Sets ratio (the median of the pairs'
# A / B), its quartiles ratioLow and ratioHigh, ratioMin and ratioMax, and
# medianA, lowA, highA and medianB, lowB, highB (nanoseconds: the median and
# quartiles of each side).
compare() {
    local name=$1 parent=$2 count=$3 pristineA=$4 pristineB=$6
    local -n wordsA=$5 wordsB=$7
    local workA=$parent/$name-a workB=$parent/$name-b times=$results/$name-pairs.txt
    rm -rf "$workA" "$workB"
    cp -a "$pristineA" "$workA"
    cp -a "$pristineB" "$workB"
    if ! "$pairsProgram" "$count" "$warmup" \
        -- sh "$freshCopy" "$pristineA" "$workA" -- "${wordsA[@]//@WORK@/$workA}" \
        -- sh "$freshCopy" "$pristineB" "$workB" -- "${wordsB[@]//@WORK@/$workB}" >"$times"; then
        echo "bench: timing $name failed" >&2
        exit 1
    fi
    read -r ratio ratioLow ratioHigh ratioMin ratioMax < <(awk '{ print $1 / $2 }' "$times" | sort -g | quantiles)
    read -r medianA lowA highA _ < <(awk '{ print $1 }' "$times" | sort -g | quantiles)
    read -r medianB lowB highB _ < <(awk '{ print $2 }' "$times" | sort -g | quantiles)
}

failed=0
judge() {  # judge VALUE LIMIT: sets verdict to PASS or FAIL, and failed to 1 on a FAIL
    if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'; then verdict=PASS; else verdict=FAIL failed=1; fi
}
spread() {
    printf '(quartiles %.3f to %.3f, min %.3f, max %.3f)' "$ratioLow" "$ratioHigh" "$ratioMin" "$ratioMax"
}
# One side's median and quartiles: sideTimes MEDIAN LOW HIGH
sideTimes() {
    printf '%s (quartiles %s to %s)' "$(milliseconds "$1")" "$(milliseconds "$2")" "$(milliseconds "$3")"
}

# The machine, its compiler and its load, which every figure depends on.
describeMachine() {  # describeMachine BUILD_DIR
    local cxx virtual=
    cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null)
    grep -qw hypervisor /proc/cpuinfo && virtual=", virtual machine"
    echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores$virtual"
    echo "kernel:  $(uname -sr); compiler: $("${cxx:-c++}" --version | head -1); $(date -u '+%F %H:%M UTC')"
    echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) (1, 5 and 15 minutes)"
}
