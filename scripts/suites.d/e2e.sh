#!/usr/bin/env bash
# The page in headless chromium against kelmora-test-bridge (Playwright, node's test runner).
# Writes "PASSED FAILED" to $1; the screenshots go to build/e2e/.
set -uo pipefail
out=${1:?usage: e2e.sh OUTPUT_FILE}
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/node_tests.sh"
# One file at a time, as on a 2-core machine: the flows watch timings (a download in progress,
# a dialog that must stay open) that a machine running eight browsers at once stretches.
cd "$root/tests/e2e" && run_node_tests --test-concurrency=1 ./*.test.mjs
