#!/bin/sh
# sh cmake/demo_season.sh BUILD [FOLDER]  (make demo, once BUILD holds the four programs)
#
# A season of 30 turns from the sample game maker, played into one game folder, FOLDER/game
# (FOLDER by default BUILD/demo; the browser test plays it into a folder of its own),
# each turn through examples/turn.sh as an operator would run it. Its host's turn is a stand-in
# that copies the host files of the season's next turn into the folder; each turn is recorded a
# day after the one before, so the page and the feed show a season's dates. Then the last turn's
# standings, the message that it sent to the leader, and the page's address.
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
demo=${2:-$build/demo}
game=$demo/game
rm -rf "$demo"
mkdir -p "$demo/bin" "$game"
"$build/talmira-make-sample-game" --turns 30 "$demo/season" > /dev/null

cat > "$demo/bin/host-run-turn" <<'HOST'
#!/bin/sh
# The demo's host's turn: the host files of the turn that DEMO_TURN names, into the game folder.
for file in race.nm gen.hst nextturn.hst pdata.hst xyplan.dat; do
    cp "$DEMO_TURN/$file" "$1/$file" || exit 1
done
HOST
chmod +x "$demo/bin/host-run-turn"

# The messages that the index counts, from the listing's first line; none before the first turn.
messageCount() {
    "$build/talmira-messages" "$game" 2> /dev/null | sed -n 's/^index .*, count //p' | head -n 1
}

# 2027-01-01 13:05 UTC, the time of the first turn's recording.
recorded=1798808700
turns=0
for turn in "$demo"/season/turn-*; do
    # The first message of the turn goes to the race that leads it.
    sent=$(messageCount)
    first=$((${sent:-0} + 1))
    DEMO_TURN=$turn SOURCE_DATE_EPOCH=$recorded PATH="$demo/bin:$build:$PATH" \
        sh "$source/examples/turn.sh" "$game" || {
        echo "make demo: the turn script failed on $turn" >&2
        exit 1
    }
    turns=$((turns + 1))
    recorded=$((recorded + 86400))
done
echo "$turns turns played through examples/turn.sh into $game"

# The log holds the race names' bytes as a PC screen shows them, in code page 437.
echo
echo "--- the last turn's standings, as talmira showed them ($game/talmira.log)"
iconv -f CP437 -t UTF-8 "$game/talmira.log" | tr -d '\r'
echo "--- the last turn's message to its leader (talmira-messages --message $first)"
"$build/talmira-messages" --message "$first" "$game"
echo "--- the page"
echo "file://$game/talmira-standings.html"
