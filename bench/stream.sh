#!/usr/bin/env bash
# A streamed report beside the bare WebKitGTK window drawing the same text at the same pace, in one
# run, quiet and then with a busy load of this script's own (bench/stream.mjs); with a second
# build, the program before a change too. Needs the targets `kelmora` and `kelmora_bare_window`.
# Run it under `taskset -c …`: the busy loops, one a core of that set, share it with the windows.
# Usage: bench/stream.sh [build-dir] [build-dir of the program before a change] [rounds] [busy loops]
# (the busy loops default to one a core of the CPU set)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
before=${2:-}
for f in "$build/kelmora" "$build/bench/kelmora_bare_window" ${before:+"$before/kelmora"}; do
  [[ -x $f ]] || { echo "missing $f: build it first" >&2; exit 2; }
done
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
  node "$root/bench/stream.mjs" --build "$build" ${before:+--before "$before"} --rounds "${3:-2}" ${4:+--load "$4"}
