#!/usr/bin/env bash
# The web process's memory over many changes of one kind of style, in the real window on 10,000
# actions (bench/style_memory.mjs). Needs the targets `kelmora` and `kelmora-test-bridge`.
# Usage: bench/style_memory.sh [build-dir] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
for f in "$build/kelmora" "$build/tests/bridge/kelmora-test-bridge"; do
  [[ -x $f ]] || { echo "missing $f: build it first" >&2; exit 2; }
done
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
  node "$root/bench/style_memory.mjs" --build "$build" --rounds "${2:-300}"
