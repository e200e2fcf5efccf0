#!/usr/bin/env bash
# What the web engine keeps over the day's cycles after full collections of the script heap, each
# set of a cycle's parts in a start of its own, in the real window on 10,000 actions
# (bench/engine_memory.mjs). Needs the targets `kelmora` and `kelmora-test-bridge`.
# Usage: bench/engine_memory.sh [build-dir] [cycles]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
for f in "$build/kelmora" "$build/tests/bridge/kelmora-test-bridge"; do
  [[ -x $f ]] || { echo "missing $f: build it first" >&2; exit 2; }
done
for parts in panel nav panel,note nav,panel,note; do
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
    node --experimental-websocket "$root/bench/engine_memory.mjs" --build "$build" \
    --cycles "${2:-300}" --parts "$parts" 2>/dev/null
done
