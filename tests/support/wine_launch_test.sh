#!/bin/sh
# sh tests/support/wine_launch_test.sh LAUNCHER
#
# What cmake/wine_launch.sh starts again, on a fake Wine whose launches do what each case says:
# only a launch that Wine could not start, up to three launches in all, each retry noted; every
# other outcome is the program's, its output handed on byte for byte and its status kept.
set -u
launcher=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Launch N of the fake Wine does what the N-th word of $work/launches says.
cat > "$work/wine64" << 'EOF'
#!/bin/sh
work=$(dirname "$0")
count=$(($(cat "$work/count") + 1))
echo "$count" > "$work/count"
case $(awk -v n="$count" '{ print $n }' "$work/launches") in
  passes)
    printf '[==========] 1 test from 1 test suite ran.\r\n[  PASSED  ] 1 test.'
    exit 0 ;;
  fails)
    printf '[  FAILED  ] Suite.Test\n'
    echo 'a line of the test on standard error' >&2
    exit 1 ;;
  aborts)
    exit 3 ;;
  silent)
    exit 1 ;;
  crashes)
    echo 'wine: Unhandled page fault on read access to 0000000000000000 at address' \
      '0000000140001000 (thread 0024), starting debugger...' >&2
    exit 5 ;;
  unstarted)
    echo 'Application could not be started, or no application associated with the specified file.'
    echo 'ShellExecuteEx failed: File not found.'
    echo 'wine: failed to start L"Z:\\t\\x.exe"' >&2
    exit 1 ;;
  unopened)
    echo 'wine: failed to open L"Z:\\t\\x.exe": c0000135' >&2
    exit 53 ;;
  unserved)
    echo 'wine: a wine server seems to be running, but I cannot connect to it.' >&2
    echo '   You probably need to kill that process (it might be pid 4242).' >&2
    exit 1 ;;
  lost)
    printf '[==========] Running 1 test from 1 test suite.\n'
    echo 'wine client error:2c: write: Bad file descriptor' >&2
    exit 1 ;;
  *)
    echo "the fake Wine has no launch $count" >&2
    exit 99 ;;
esac
EOF
chmod +x "$work/wine64"

# expect LAUNCHES STATUS COUNT: the launcher, given the launches that the words of LAUNCHES
# describe, ends with STATUS after COUNT of them, having noted each retry, and hands on the
# output of its last launch.
expect() {
  printf '%s\n' "$1" > "$work/launches"
  echo 0 > "$work/count"
  rm -f "$work/retries.log"
  sh "$launcher" "$work/retries.log" "$work/wine64" 'Z:\t\x.exe' --gtest_filter=Suite.Test \
    > "$work/out" 2> "$work/err"
  status=$?
  count=$(cat "$work/count")
  # The last launch again, alone: what the launcher must have handed on.
  echo $(($3 - 1)) > "$work/count"
  "$work/wine64" > "$work/last-out" 2> "$work/last-err"
  grep -v '^wine_launch: ' "$work/err" > "$work/own-err"
  notes=$(grep -c '^wine_launch: Wine did not start .*x\.exe --gtest_filter=Suite\.Test' "$work/err")
  logged=0
  [ -f "$work/retries.log" ] && logged=$(grep -c 'x\.exe --gtest_filter=Suite\.Test' "$work/retries.log")
  if [ "$status" -ne "$2" ] || [ "$count" -ne "$3" ] || [ "$notes" -ne $(($3 - 1)) ] ||
     [ "$logged" -ne $(($3 - 1)) ] || ! cmp -s "$work/out" "$work/last-out" ||
     ! cmp -s "$work/own-err" "$work/last-err"; then
    echo "FAILED: launches \"$1\": status $status after $count launches, $notes retries noted" \
      "($logged logged); expected status $2 after $3"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

# Outcomes of the program's own, handed on as they came.
expect 'passes' 0 1
expect 'fails' 1 1
expect 'aborts' 3 1
expect 'crashes' 5 1
expect 'lost' 1 1
expect 'fails unstarted passes' 1 1
# Launches that Wine could not start, started again.
expect 'unstarted passes' 0 2
expect 'unopened unserved passes' 0 3
expect 'unserved fails' 1 2
expect 'unstarted aborts' 3 2
expect 'silent passes' 0 2
expect 'silent unserved fails' 1 3
# Three launches at most.
expect 'unstarted unopened unstarted passes' 1 3
expect 'silent silent silent passes' 1 3

if [ "$failures" -gt 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "wine_launch.sh: every case as expected"
