#!/bin/sh
# Runs the desktop program under a private X server and D-Bus session with KELMORA_SELFTEST=1:
# the window opens, the page calls commands and receives an event from the backend.
set -eu
program="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$data" KELMORA_SELFTEST=1 \
  dbus-run-session -- xvfb-run -a "$program"
