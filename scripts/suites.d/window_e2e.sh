#!/usr/bin/env bash
# The page in the real window: WebKitWebDriver starts build/kelmora with its "--automation"
# switch under a private X server and D-Bus session, and node's test runner drives it
# (tests/e2e/window). Writes "PASSED FAILED" to $1; the screenshots go to build/e2e/window/.
# One file at a time: each starts a program of its own, and a 2-core machine runs them in turn.
set -uo pipefail
out=${1:?usage: window_e2e.sh OUTPUT_FILE}
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/node_tests.sh"
wrap=(dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24")
cd "$root/tests/e2e" && run_node_tests --test-concurrency=1 ./window/*.test.mjs
