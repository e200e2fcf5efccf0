#!/usr/bin/env bash
# The page at the size of a long-used database, in the real window, each figure beside its goal
# (bench/goals.mjs). Needs a Release build with the program and the test bridge:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-release -j3 --target kelmora kelmora-test-bridge
# Usage: bench/goals.sh [build-dir] [runs] [actions of the large run, 0 for none] [--clicks]
# [--click-rounds N]
# (--clicks: the starts and the clicks only, beside the bare window; see bench/goals.mjs). On two
# cores: taskset -c 0,1 bench/goals.sh build 5 0 --clicks
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
runs=${2:-3}
big=${3:-50000}
for f in "$build/kelmora" "$build/tests/bridge/kelmora-test-bridge"; do
  [[ -x $f ]] || { echo "missing $f: build it first (see the top of this script)" >&2; exit 2; }
done
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" \
  node "$root/bench/goals.mjs" --build "$build" --runs "$runs" --big "$big" "${@:4}"
