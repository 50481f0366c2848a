#!/bin/sh
# sh cmake/wine_launch.sh RETRY_LOG WINE64 PROGRAM [ARGUMENT...]   (with WINEPREFIX set)
#
# Runs a Windows test program under Wine: the emulator through which ctest starts each one, and
# lists the tests of each. Under load Wine now and then fails to start a program at all: its
# loader or its link to the wine server gives up before any of the program's code has run, says
# so on standard error, and the program writes nothing. Such a launch alone is started again, up
# to three launches in all, each retry noted on standard error and appended to RETRY_LOG. Any
# other outcome, passed or failed, is the program's own: its output is handed on byte for byte,
# and its status is this script's.
set -u
retry_log=$1
shift
launches=3

# Wine's own words when it could not start a program: its loader's, with "wine: failed to start"
# among them, and those of its link to the wine server, which all begin with "wine: " or
# "wine client error:". A crash ("wine: Unhandled ...") comes from a program that has run.
start_failure='^wine: (failed to (start|open|load start\.exe|create main module|map the shared user data)'
start_failure="$start_failure"'|could not (load|exec|find BaseThreadInitThunk)|__wine_main function not found'
start_failure="$start_failure"'|a wine server seems to be running|for some mysterious reason|version mismatch)'
start_failure="$start_failure"'|^wine client error:'
# When the program cannot be started, Wine's start.exe may say so on standard output: that is
# the only output of such a launch.
wine_output='^(Application could not be started, or no application associated with the specified file\.'
wine_output="$wine_output"'|ShellExecuteEx failed: .*)?$'

out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Wine also gives up now and then without a word. A test program that has started writes before
# it ends (GoogleTest's first line, flushed at any exit but abort()'s), and a crash has Wine's
# "Unhandled" on standard error: a failed launch with no output at all on either stream did not
# start, unless its status is the 3 of abort(), whose unflushed output is lost.
abort_status=3

launch=1
while :; do
  "$@" > "$out" 2> "$err"
  status=$?
  # Started again only if it failed, wrote nothing but Wine's words, and Wine said it could not
  # start it or said nothing at all.
  [ "$status" -eq 0 ] || [ "$launch" -ge "$launches" ] || LC_ALL=C grep -Evq "$wine_output" "$out" &&
    break
  if [ -s "$out" ] || [ -s "$err" ] || [ "$status" -eq "$abort_status" ]; then
    LC_ALL=C grep -Eq "$start_failure" "$err" || break
    why=$(LC_ALL=C grep -E -m 1 "$start_failure" "$err")
  else
    why="no output at all"
  fi
  note="wine_launch: Wine did not start $* (launch $launch of $launches, status $status):"
  note="$note $why; starting it again"
  printf '%s\n' "$note" >&2
  printf '%s\n' "$note" >> "$retry_log"
  launch=$((launch + 1))
done
cat "$out"
cat "$err" >&2
exit "$status"
