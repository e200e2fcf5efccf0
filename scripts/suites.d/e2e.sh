#!/usr/bin/env bash
# The page in headless chromium against kelmora-test-bridge (Playwright, node's test runner).
# Writes "PASSED FAILED" to $1; the screenshots go to build/e2e/.
set -uo pipefail
out=${1:?usage: e2e.sh OUTPUT_FILE}
root=$(cd "$(dirname "$0")/../.." && pwd)
tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
(cd "$root/tests/e2e" && node --test --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" ./*.test.mjs)
rc=$?
passed=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$tap" | tail -n 1)
failed=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$tap" | tail -n 1)
if [ -z "$passed" ] || [ -z "$failed" ]; then
  passed=0
  failed=1
fi
echo "$passed $failed" > "$out"
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
