#!/usr/bin/env bash
# The window at rest on a long-used database: how often the program, its web process and its
# network process wake, beside a bare WebKitGTK window (bench/idle.mjs). Needs the targets
# `kelmora`, `kelmora-test-bridge` and `kelmora_bare_window` of the build.
# Usage: bench/idle.sh [build-dir] [rounds] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
for f in "$build/kelmora" "$build/tests/bridge/kelmora-test-bridge" "$build/bench/kelmora_bare_window"; do
  [[ -x $f ]] || { echo "missing $f: build it first" >&2; exit 2; }
done
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
  node "$root/bench/idle.mjs" --build "$build" --rounds "${2:-2}" --seconds "${3:-60}"
