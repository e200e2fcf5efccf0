#!/usr/bin/env bash
# Typing in the dialogs and a streamed report, in the real window, each figure beside its goal
# (bench/responsive.mjs); with a second build, both programs alternated in one run. Needs the
# program (the target `kelmora`):
#   cmake --build build-release -j3 --target kelmora
# Usage: bench/responsive.sh [build-dir] [build-dir of the program before a change] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
before=${2:-}
rounds=${3:-1}
for f in "$build/kelmora" ${before:+"$before/kelmora"}; do
  [[ -x $f ]] || { echo "missing $f: build it first (see the top of this script)" >&2; exit 2; }
done
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
  node "$root/bench/responsive.mjs" --build "$build" ${before:+--before "$before"} --rounds "$rounds"
