#!/bin/sh
# After each turn of the game: sh turn.sh GAME-FOLDER
#
# The host's turn first, the command in host_turn below, which the operator puts in; then
# talmira scores the turn and sends the standings to the races as messages, and
# talmira-standings records them in the history and writes the page. The programs come from the
# PATH. The game folder is the one argument, quoted wherever it is used, and a relative one is
# given as ./FOLDER, so that no folder's name (--help, say) is taken for an option.
host_turn() {
    host-run-turn "$game"
}

# The filters below take bytes as bytes, whatever the operator's locale.
LC_ALL=C
export LC_ALL
if [ "$#" -ne 1 ] || [ -z "$1" ]; then
    echo "usage: turn.sh GAME-FOLDER" >&2
    exit 1
fi
case $1 in
    /*) game=$1 ;;
    *) game=./$1 ;;
esac
# The message count, from the listing's first line ("index messpnt.ext:
# 146 bytes, count 18"); no index yet counts as 0. A listing that shows no
# count for any other reason stops the script: the count cannot be told.
# Of what the programs print only printable ASCII reaches the terminal: a
# race's name may hold any byte. talmira's last line is its failure report.
count() {
    out=$(talmira-messages "$game" 2>&1)
    c=$(printf '%s\n' "$out" | sed -n 's/^index .*, count //p' | head -n 1)
    if [ -n "$c" ]; then echo "$c"; return 0; fi
    case $out in
        *"no messpnt.ext in"*) echo 0 ;;
        *) printf 'cannot count the messages: %s\n' "$out" | tr -cd '\012\040-\176' >&2; return 1 ;;
    esac
}
host_turn || exit 1
before=$(count) || exit 1
# talmira's console stays in memory, not in a file of the game folder: on a full disk such a
# file would lose the failure report that tells why.
console=$(talmira "$game" < /dev/null) || {
    printf 'talmira failed: %s\n' "$(printf '%s\n' "$console" | tail -n 1 | tr -cd '\040-\176')" >&2
    after=$(count) || { echo "do not run talmira again before the count is known" >&2; exit 1; }
    if [ "$after" = "$before" ]; then
        echo "no message was sent: mend the cause, then run talmira again" >&2
    else
        echo "the messages were sent (count $before, now $after): do not rerun" >&2
    fi
    exit 1
}
# The standings for the players: the turn into the history, and the page.
talmira-standings "$game" > /dev/null || exit 1
