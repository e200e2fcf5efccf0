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
    console.log(`${r.numPassedTests} ${failed}`);
    const short = (m) => m.split("\n").slice(0, 6).map((l) => `    ${l}`).join("\n");
    const failures = r.testResults.flatMap((f) =>
      f.assertionResults.filter((t) => t.status === "failed")
        .map((t) => `✖ ${t.fullName} (${f.name})\n${short(t.failureMessages[0] ?? "")}`));
    require("fs").writeFileSync(process.argv[2], failures.length ? failures.join("\n") + "\n" : "");' \
    "$report" "$out.failures" > "$out"
else
  echo "0 1" > "$out"
fi
read -r passed failed < "$out"
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
