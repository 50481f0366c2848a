#!/usr/bin/env bash
# Writes the seed corpus of the standings fuzzer into tests/fuzz/standings-corpus: small games
# with histories that each show one case. A seed is the fuzzer's input format (the header atop
# standings_history_fuzzer.cpp, then the history's bytes); it needs no build.
#
#   tests/fuzz/make_standings_seeds.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/standings-corpus

byte() { printf "\\$(printf %03o $(($1 & 255)))"; }
word() { byte "$1"; byte $(($1 >> 8)); }
text() { byte ${#1}; printf '%s' "$1"; }  # a length, then the bytes

# header FLAGS PARTICIPATION TURN CHART_TURNS TITLE: three planets (races 1, 2 and one unowned),
# the races named Amber to Kestrel, the third name with a comma, the fifth with markup.
header() {
  byte "$1"; word "$2"; word "$3"; byte "$4"
  byte 3; byte 1; byte 62; byte 2; byte 20; byte 0; byte 100
  for name in Amber Basalt 'Cinder, the' Dune '<b>"Ember"</b> &amp;' Fjord Glacier Heath Iris \
              Juniper Kestrel; do
    text "$name"
  done
  text "$5"
}

# seed NAME FLAGS PARTICIPATION TURN CHART_TURNS TITLE, the history on standard input.
seed() { { header "$2" "$3" "$4" "$5" "$6"; cat; } >"$corpus/$1"; }

crlf() { sed 's/$/\r/'; }
head_row=turn,rank,race,name,score,planets
head_row2=turn,rank,race,name,score,planets,recorded,game

# The game of the header's map, as the history names it: its three planets 8 D east of
# (2000, 2000), the other 497 at (2500, 2000), as 16-bit little-endian words, x first.
map=map-$({ for d in 62 20 100; do word $((2000 + 8 * d)); word 2000; done
            for _ in $(seq 497); do word 2500; word 2000; done; } | sha256sum | cut -c1-16)
at=2027-01-01T13:05:00Z

rm -rf "$corpus"
mkdir -p "$corpus"

# Races 1, 2, 3 and 5 take part: 0x17.
seed empty-history 0 0x17 1 100 'Season one' </dev/null
seed no-history-file 4 0x17 1 100 'Season one' </dev/null
printf '%s\n' $head_row 1,1,2,Basalt,3.0,1 1,2,1,Amber,1.2,1 | crlf |
  seed one-turn 0 0x17 2 100 'Season one'
printf '%s\n' $head_row 7,1,1,Amber,9.9,4 7,2,2,Basalt,-0.5,0 8,1,2,Basalt,1.0,1 | crlf |
  seed turn-replaced 0 0x03 7 2 'Replaced'
printf '%s\n' $head_row '3,1,4,"Lantern Fleet, the",12.5,3' '3,2,6,"Say ""hi""",0.0,0' \
  '3,3,7,<i>&lt;x&gt;</i>,-1.0,0' '3,4,8,Müren Hegemony,0.1,2' | crlf |
  seed quoted-names 0 0x17 4 0 '<script>"x"</script> & co'
printf '%s\n' $head_row 1,1,2,Basalt,3.0,1 2,1,1,Amber,1.2,1 |
  seed line-feeds 0 0x17 3 100 'LF'
{ printf '\357\273\277'; printf '%s\n' $head_row 1,1,2,Basalt,3.0,1 | crlf; } |
  seed byte-order-mark 0 0x17 2 100 'BOM'
printf '%s\n' $head_row 5,1,2,Basalt,3.0,1 2,1,1,Amber,1.2,1 5,2,3,Cinder,0.0,0 | crlf |
  seed unsorted-no-race-takes-part 0 0 6 100 'Unsorted'
# As a spreadsheet saves a history again: whole scores without their point, lines ending in 10,
# the last one in nothing.
printf '%s\n' $head_row 1,1,2,Basalt,3,1 1,2,1,Amber,-0.5,1 2,1,3,Cinder,0,0 | head -c -1 |
  seed spreadsheet-saved 0 0x17 3 100 'Saved'
printf '%s\n' $head_row 1,1,2,Basalt,3.0,1 | crlf |
  seed no-record-no-json-no-title $((1 | 2 | 8 | 16)) 0x7FF -32768 1 ''
printf '%s\n' turn,rank,race,name,score 1,1,2,Basalt,3.0,1 | crlf |
  seed refused-header 0 0x17 2 100 'Refused'
printf '%s\n' $head_row 1,1,2,Basalt,3.0,1 1,1,3,Cinder,2.0,0 | crlf |
  seed refused-rank-twice 0 0x17 2 100 'Refused'
printf '%s\n' $head_row '1,1,2,"Basalt' '2,1,1,Amber,1.0,0' | crlf |
  seed refused-open-quote 1 0x17 2 100 'Refused'
printf '%s\n' $head_row2 1,1,2,Basalt,3.0,1,$at,$map 1,2,1,Amber,1.2,1,$at,$map | crlf |
  seed version-2 0 0x17 2 100 'Version 2'
printf '%s\n' $head_row2 1,1,2,Basalt,3.0,1,, 2,1,1,Amber,1.2,1,2026-12-31T23:59:59Z,$map | crlf |
  seed version-2-rows-of-version-1 0 0x17 2 100 'Upgraded'
printf '%s\n' $head_row2 1,1,2,Basalt,3.0,1,,map-0123456789abcdef | crlf |
  seed refused-another-game 0 0x17 2 100 'Another game'
printf '%s\n' $head_row2 1,1,2,Basalt,3.0,1,,$map 2,1,1,Amber,1.2,1,,map-0123456789abcdef | crlf |
  seed refused-two-games 0 0x17 3 100 'Two games'

ls -l "$corpus"
