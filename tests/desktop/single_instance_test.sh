#!/bin/sh
# Two starts of the desktop program for one user, under a private X server and D-Bus session:
# the second start raises the first one's window (hidden here by unmapping it) and ends with 0
# before it touches any data; the first keeps running with its one window. Without a session bus
# single instance cannot be checked, and each start runs as a program of its own.
set -eu
program="$1"
# No accessibility bus: these tests need none, and a slow one only adds warnings.
export NO_AT_BRIDGE=1
. "$(dirname "$0")/private_desktop.sh"
work=$(mktemp -d)
first= one= two=
cleanup() {
  for pid in $first $one $two; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
shown_count() { [ "$(shown | wc -l)" = "$1" ]; }
owned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner com.kelmora.app | grep -q true
}
focused() { [ "$(xdotool getwindowfocus)" = "$1" ]; }
# A start with data and runtime folders of its own, so that what a start writes can be seen; run
# in the background, it is the program's own process.
start() {
  mkdir -m 700 -p "$work/$1/data" "$work/$1/runtime"
  XDG_DATA_HOME="$work/$1/data" XDG_RUNTIME_DIR="$work/$1/runtime" exec "$program" \
    >"$work/$1.log" 2>&1
}

start first &
first=$!
wait_for owned || fail "the first start did not own com.kelmora.app"
wait_for test -s "$work/first/data/com.kelmora.app/kelmora.db" || fail "the first start has no database"
wait_for one_shown || fail "the first window did not show"
xdotool windowunmap --sync "$window"
shown_count 0 || fail "the first window still shows"

start second &
code=0
wait $! || code=$?
[ "$code" = 0 ] || fail "the second start ended with $code"
# It opened no database and made no run folder.
[ -z "$(find "$work/second" -mindepth 2)" ] || fail "the second start wrote: $(find "$work/second")"
wait_for shown_count 1 || fail "the first window was not raised"
[ "$(shown)" = "$window" ] || fail "another window shows"
wait_for focused "$window" || fail "the raised window has not the focus"
kill -0 "$first" || fail "the first start ended"
kill -TERM "$first"
code=0
wait "$first" || code=$?
first=
[ "$code" = 0 ] || fail "the first start ended with $code"

# Without a session bus both starts run, each with its window.
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent start alone1 &
one=$!
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent start alone2 &
two=$!
wait_for shown_count 2 || fail "without a session bus the two starts did not both show a window"
kill -TERM "$one" "$two"
code=0
wait "$one" || code=$?
wait "$two" || code=$?
one= two=
[ "$code" = 0 ] || fail "a start without a session bus did not end with 0"
echo "single instance: ok"
