#!/usr/bin/env bash
# The page's lint: ESLint (with the import boundaries between the folders of ui/src) and Prettier.
# Three checks: the sources pass ESLint, they are formatted, and the boundary rule still refuses
# a forbidden import (so that a broken configuration cannot pass silently). Writes "PASSED FAILED"
# to $1.
set -uo pipefail
out=${1:?usage: ui_lint.sh OUTPUT_FILE}
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/ui"
eslint=(node lint/node_modules/eslint/bin/eslint.js -c lint/eslint.config.js)
passed=0
failed=0
check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "ui_lint: FAILED: $*"; fi
}
check "${eslint[@]}" --max-warnings 0 src
check node lint/node_modules/prettier/bin/prettier.cjs --check src lint/eslint.config.js
refused() {
  local report
  report=$(printf 'import { useActionStore } from "@/stores";\nexport const x = useActionStore;\n' |
    "${eslint[@]}" --stdin --stdin-filename src/components/ui/probe.tsx 2>&1)
  [ $? -ne 0 ] && grep -q "src/components/ui may not import src/stores" <<<"$report"
}
check refused
# A screen importing another screen is refused too.
screen_refused() {
  local report
  report=$(printf 'import TodayPage from "@/screens/today/today_page";\nexport const x = TodayPage;\n' |
    "${eslint[@]}" --stdin --stdin-filename src/screens/focus/probe.tsx 2>&1)
  [ $? -ne 0 ] && grep -q "A screen may not import another screen" <<<"$report"
}
check screen_refused
echo "$passed $failed" > "$out"
[ "$failed" -eq 0 ]
