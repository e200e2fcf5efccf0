#!/usr/bin/env bash
# A day with the window open at an accelerated pace: the web process's memory over cycles of use
# in the real window on 10,000 actions (bench/day.mjs); with a second build, the program before a
# change first, then this one, in one run. Needs the targets `kelmora` and `kelmora-test-bridge`:
#   cmake --build build-release -j3 --target kelmora kelmora-test-bridge
# Usage: bench/day.sh [build-dir] [build-dir of the program before a change] [cycles]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
before=${2:-}
cycles=${3:-300}
for f in "$build/kelmora" "$build/tests/bridge/kelmora-test-bridge" ${before:+"$before/kelmora"}; do
  [[ -x $f ]] || { echo "missing $f: build it first (see the top of this script)" >&2; exit 2; }
done
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
  node "$root/bench/day.mjs" --build "$build" ${before:+--before "$before"} --cycles "$cycles"
