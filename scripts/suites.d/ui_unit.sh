#!/usr/bin/env bash
# The page's unit tests (Vitest). Writes "PASSED FAILED" to $1.
set -uo pipefail
out=${1:?usage: ui_unit.sh OUTPUT_FILE}
root=$(cd "$(dirname "$0")/../.." && pwd)
report=$(mktemp)
trap 'rm -f "$report"' EXIT
(cd "$root/ui" && npx vitest run --reporter=default --reporter=json --outputFile="$report")
rc=$?
if [ -s "$report" ]; then
  node -e 'const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const failed = r.numFailedTests || (r.success ? 0 : 1);
    console.log(`${r.numPassedTests} ${failed}`);' "$report" > "$out"
else
  echo "0 1" > "$out"
fi
read -r passed failed < "$out"
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
