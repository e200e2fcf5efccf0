#!/bin/sh
# SIGTERM ends the desktop program as closing its window does: it ends with 0 and leaves nothing
# of its run in the runtime folder. Runs under a private X server and D-Bus session.
set -eu
program="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -m 700 "$data/runtime"
status=$(XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$data/runtime" dbus-run-session -- xvfb-run -a sh -c '
  "$0" >/dev/null 2>&1 &
  pid=$!
  # The window is up once the run folder holds the page extension.
  i=0
  until ls "$XDG_RUNTIME_DIR"/kelmora-*/page-extension >/dev/null 2>&1 || [ $i -ge 300 ]; do
    sleep 0.1; i=$((i + 1))
  done
  sleep 2
  kill -TERM "$pid"
  wait "$pid" && echo 0 || echo $?
' "$program" | tail -n 1)
echo "ended with $status"
left=$(ls "$data/runtime" | grep '^kelmora' || true)
if [ -n "$left" ]; then
  echo "left in the runtime folder: $left"
  exit 1
fi
[ "$status" = 0 ] && echo "ended cleanly"
