#!/bin/sh
# "kelmora --capture" under a private X server and D-Bus session, as a desktop shortcut or the
# desktop entry's action runs it: with no program running it starts one whose window shows the
# quick-capture dialog with the focus in it; with one running, that one's window comes forward
# with the dialog open and the start ends with 0. Either way one window and one process. What is
# open and focused is read as a screen reader reads it, through AT-SPI.
set -eu
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/private_desktop.sh"
work=$(mktemp -d)
first=
cleanup() {
  [ -z "$first" ] || kill -TERM "$first" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The processes running the program on this test's data (other tests may run it beside this one).
programs() {
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$program" ] || continue
    tr '\0' '\n' <"${exe%/exe}/environ" 2>/dev/null | grep -qxF "XDG_DATA_HOME=$work/data" &&
      echo "${exe%/exe}"
  done
  return 0
}
one_process() { [ "$(programs | wc -l)" = 1 ]; }
one_window() { [ "$(shown | wc -l)" = 1 ]; }
# The focus lies in the quick-capture dialog of the program $1.
capturing() {
  echo focused | /usr/bin/python3 "$here/atspi_tree.py" "$1" >"$work/focused.json"
  jq -e 'any(.[]?; .role == "dialog" and .name == "快速记录")' "$work/focused.json"
}
closed() {
  echo tree | /usr/bin/python3 "$here/atspi_tree.py" "$1" >"$work/tree.json"
  jq -e '[.. | objects | select(.role? == "dialog" and .name? == "快速记录")] | length == 0' "$work/tree.json"
}
mkdir -m 700 -p "$work/data" "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"

# None runs: this start is the program, and opens the dialog once its page is up.
"$program" --capture >"$work/first.log" 2>&1 &
first=$!
wait_for one_window || fail "the start with --capture showed no window"
wait_for capturing "$first" || fail "no focused capture dialog after starting with --capture: $(cat "$work/focused.json")"
one_process || fail "processes: $(programs)"

# One runs, its dialog closed and its window hidden: a second start hands over and ends.
xdotool key --clearmodifiers Escape
wait_for closed "$first" || fail "Escape did not close the dialog"
wait_for one_shown || fail "the window does not show after the dialog closed"
xdotool windowunmap --sync "$window"
code=0
"$program" --capture >"$work/second.log" 2>&1 || code=$?
[ "$code" = 0 ] || fail "the second start ended with $code"
wait_for one_window || fail "the window did not come back"
[ "$(shown)" = "$window" ] || fail "another window shows"
wait_for capturing "$first" || fail "no focused capture dialog after the second start: $(cat "$work/focused.json")"
one_process || fail "processes: $(programs)"
kill -TERM "$first"
code=0
wait "$first" || code=$?
first=
[ "$code" = 0 ] || fail "the program ended with $code"
echo "capture: ok"
