#!/usr/bin/env bash
# The page in headless chromium against kelmora-test-bridge (Playwright, node's test runner).
# Writes "PASSED FAILED" to $1; the screenshots go to build/e2e/.
# The files run side by side (run_node_test_files): each starts a bridge on a port and data
# directory of its own and a browser with a profile of its own, and the clocks the flows move are
# their pages' own. Half as many at once as there are cores, at least two: the flows watch timings
# (a download in progress, a dialog that must stay open) that a machine running a browser per core
# stretches.
set -uo pipefail
out=${1:?usage: e2e.sh OUTPUT_FILE}
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/node_tests.sh"
cd "$root/tests/e2e" || exit 1
# The longest files first (each file's time is printed above its output), so that none of them
# starts last and runs on alone; then the rest in name order.
first=(accessibility list_keys capture_rows panel_sections long_lists)
files=()
for name in "${first[@]}"; do [ -e "./$name.test.mjs" ] && files+=("./$name.test.mjs"); done
for file in ./*.test.mjs; do
  [[ " ${first[*]} " == *" $(basename "$file" .test.mjs) "* ]] || files+=("$file")
done
run_node_test_files "${files[@]}"
