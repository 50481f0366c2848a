#!/usr/bin/env bash
# Writes the seed corpus of the whole-job fuzzer into tests/fuzz/corpus: the sample game, and small
# games that each show one hard case. A seed is the fuzzer's input format: seven 16-bit
# little-endian lengths (0xFFFF: the file is absent), then the files back to back.
#
#   tests/fuzz/make_seeds.sh [BUILD_DIR]
#
# BUILD_DIR (default: build) holds talmira and talmira-make-sample-game of a normal build; talmira
# runs on some of the games first, so that they hold messages of an earlier turn.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
corpus=$here/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=(race.nm gen.hst nextturn.hst pdata.hst xyplan.dat messpnt.ext mess.ext)

byte() { printf "\\$(printf %03o $(($1 & 255)))"; }
word() { byte "$1"; byte $(($1 >> 8)); }
long() { word "$1"; word $(($1 >> 16)); }
repeat() { head -c "$1" /dev/zero | tr '\0' "$2"; }  # COUNT CHARACTER
# Standard input over the bytes of FILE from OFFSET (0-based) on.
patch() { dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
cut_to() { truncate -s "$2" "$1"; }  # FILE SIZE
run_talmira() { "$build/talmira" "$1" >/dev/null; rm -f "$1/talmira.log"; }

# pack DIR SEED
pack() {
  local name size
  {
    for name in "${files[@]}"; do
      if [[ -e $1/$name ]]; then
        size=$(stat -c %s "$1/$name")
        ((size < 65535)) || { echo "make_seeds: $1/$name is too long for a seed" >&2; exit 1; }
      else
        size=65535
      fi
      word "$size"
    done
    for name in "${files[@]}"; do
      if [[ -e $1/$name ]]; then cat "$1/$name"; fi
    done
  } >"$corpus/$2"
}

# Race i's name lies at byte 330 + 20(i-1) of race.nm, its participation word at 46 + 2(i-1) of
# gen.hst; planet k's owner at 2 + 85(k-1) of pdata.hst, its x and y at 6(k-1) of xyplan.dat.
name_at() { printf '%-20.20s' "$2" | patch "$1/race.nm" $((330 + 20 * ($3 - 1))); }  # DIR NAME RACE
planet_at() {  # DIR PLANET OWNER X Y
  word "$3" | patch "$1/pdata.hst" $((2 + 85 * ($2 - 1)))
  { word "$4"; word "$5"; } | patch "$1/xyplan.dat" $((6 * ($2 - 1)))
}

# Four of the eleven races take part; the participation words 1, 1, -1 and 256 are all "not
# zero". Six planets: on the ring, at its centre, far out, owned by a race that sits out, unowned.
small_game() {
  local dir=$1 names=(Amber Basalt Cinder Dune Ember Fjord Glacier Heath Iris Juniper Kestrel)
  mkdir -p "$dir"
  { repeat 330 '#'; printf '%-20.20s' "${names[@]/%/ Reach}"; repeat 132 '~'; } >"$dir/race.nm"
  { repeat 46 $'\x11'; for active in 1 1 0 0 -1 0 256 0 0 0 0; do word "$active"; done
    repeat 89 $'\x22'; } >"$dir/gen.hst"
  { repeat 18 $'\x33'; word 7; byte 0; } >"$dir/nextturn.hst"
  { word 6; for owner in 1 2 5 7 3 0; do word "$owner"; repeat 83 p; done; } >"$dir/pdata.hst"
  for xy in "2500 2000" "2000 2000" "3000 3100" "1600 1700" "2000 1500" "2100 2100"; do
    read -r x y <<<"$xy"
    word "$x"; word "$y"; word 0
  done >"$dir/xyplan.dat"
}

rm -rf "$corpus"
mkdir -p "$corpus"

mkdir "$work/empty"
pack "$work/empty" empty-directory

"$build/talmira-make-sample-game" "$work/sample" >/dev/null
pack "$work/sample" sample-game
run_talmira "$work/sample"
pack "$work/sample" sample-game-with-messages

small_game "$work/small"
run_talmira "$work/small"
pack "$work/small" small-game-with-messages

# The index of the small game: count 4, entry k at 2 + 8(k-1) (recipient, position, length).
cp -r "$work/small" "$work/minus-one"
word -1 | patch "$work/minus-one/messpnt.ext" 0
pack "$work/minus-one" count-minus-one

cp -r "$work/small" "$work/stale"
word 0 | patch "$work/stale/messpnt.ext" 0
pack "$work/stale" count-zero-stale-entries

# The last entry's length made -40: the next text would start inside the third one.
cp -r "$work/small" "$work/inside"
word -40 | patch "$work/inside/messpnt.ext" 32
pack "$work/inside" next-text-inside-old-text

# The first and the last entry change places: the last counted entry is no longer the one whose
# text ends last, and the new texts must still go after all four. The next turn's texts differ
# from the old ones wherever they land.
cp -r "$work/small" "$work/swapped"
word 8 | patch "$work/swapped/nextturn.hst" 18
dd if="$work/small/messpnt.ext" bs=1 skip=26 count=8 status=none | patch "$work/swapped/messpnt.ext" 2
dd if="$work/small/messpnt.ext" bs=1 skip=2 count=8 status=none | patch "$work/swapped/messpnt.ext" 26
pack "$work/swapped" index-out-of-order

# Cut inside the last entry and inside the last text; the files cut inside a word keep its first
# byte: race 1's participation, the turn, planet 3's owner.
cp -r "$work/small" "$work/cut"
cut_to "$work/cut/messpnt.ext" 31
cut_to "$work/cut/mess.ext" $(($(stat -c %s "$work/cut/mess.ext") - 9))
cut_to "$work/cut/gen.hst" 47
cut_to "$work/cut/nextturn.hst" 19
cut_to "$work/cut/race.nm" $((330 + 20 * 4 + 7))
cut_to "$work/cut/pdata.hst" $((2 + 85 * 2 + 1))
cut_to "$work/cut/xyplan.dat" 15
pack "$work/cut" files-cut-short

# The same cut index with no race taking part: nothing is appended after the cut entry.
cp -r "$work/cut" "$work/cut-alone"
byte 0 | patch "$work/cut-alone/gen.hst" 46
pack "$work/cut-alone" cut-entry-no-participant

# No race takes part, and the index ends inside its only counted entry: nothing is appended, so
# the entry stays cut.
mkdir "$work/index-alone"
printf '\001\000\000\012' >"$work/index-alone/messpnt.ext"
pack "$work/index-alone" index-cut-no-participants

# 32764 + 4 new messages would pass 32767.
small_game "$work/limit"
word 32764 >"$work/limit/messpnt.ext"
pack "$work/limit" count-near-limit

# Line ends, a zero byte and 242 (the highest byte that still encodes) in names that take part,
# 243 in a race that sits out; the longest turn line.
small_game "$work/names"
name_at "$work/names" $'Dawn\r\nHold' 1
printf '\0\362' | patch "$work/names/race.nm" $((330 + 10))
name_at "$work/names" $'Tide\n\rWatch' 5
printf '\363' | patch "$work/names/race.nm" $((330 + 20 * 2 + 3))
word -32768 | patch "$work/names/nextturn.hst" 18
pack "$work/names" names-with-control-bytes

cp -r "$work/names" "$work/name-243"
printf '\363' | patch "$work/name-243/race.nm" $((330 + 20 * 6 + 3))
pack "$work/name-243" name-byte-243

# x = y = 25171 lies 32768.7 from the centre: more than 16 bits hold.
small_game "$work/far"
planet_at "$work/far" 2 2 25171 25171
pack "$work/far" planet-far-out

# x = y = -30768 lies 32768 from the centre on both axes: the squares add up to 2^31.
small_game "$work/wrap"
planet_at "$work/wrap" 2 2 -30768 -30768
pack "$work/wrap" planet-square-wraps

ls -l "$corpus"
