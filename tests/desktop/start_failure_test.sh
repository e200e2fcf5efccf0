#!/bin/sh
# A start-up failure of the desktop program, under a private X server and D-Bus session: the
# reason goes to standard error at once, and a dialog shows it (the main window hidden); closing
# the dialog ends the program with 101. Cases: a damaged database and a data folder that cannot
# be made.
set -eu
program="$1"
# No accessibility bus: these tests need none, and a slow one only adds warnings.
export NO_AT_BRIDGE=1
. "$(dirname "$0")/private_desktop.sh"
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$1"
  echo "--- standard error"; cat "$work/err" 2>/dev/null || true
  exit 1
}
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }
# The one window shown is a dialog (the main window may show for a moment before it).
dialog_alone() {
  set -- $(shown)
  [ $# = 1 ] && is_dialog "$1"
}
has_text() { [ -s "$1" ]; }

# check NAME: the data folder under $work/NAME/data was prepared; the start must fail with a
# reason that contains REASON.
check() {
  name=$1 reason=$2
  mkdir -m 700 -p "$work/$name/runtime"
  XDG_DATA_HOME="$work/$name/data" XDG_RUNTIME_DIR="$work/$name/runtime" "$program" \
    >/dev/null 2>"$work/err" &
  pid=$!
  wait_for dialog_alone || fail "$name: no dialog showed alone"
  dialog=$(shown)
  # The reason is on standard error while the dialog is still open, and the program waits.
  wait_for has_text "$work/err" || fail "$name: nothing on standard error"
  grep -q -- "$reason" "$work/err" || fail "$name: the reason is not '$reason'"
  kill -0 "$pid" || fail "$name: the program did not wait for the dialog"
  xdotool windowfocus --sync "$dialog" key Return
  code=0
  wait "$pid" || code=$?
  pid=
  [ "$code" = 101 ] || fail "$name: ended with $code, not 101"
  [ "$(grep -c -- "$reason" "$work/err")" = 1 ] || fail "$name: the reason is not there once"
}

mkdir -p "$work/damaged/data/com.kelmora.app"
printf 'this is no database, only text that fills the file' \
  >"$work/damaged/data/com.kelmora.app/kelmora.db"
check damaged "kelmora.db is not a database"

mkdir -p "$work/unmakeable"
printf 'a file where the data folder should go' >"$work/unmakeable/data"
check unmakeable "Failed to create app data dir"

echo "start failure: ok"
