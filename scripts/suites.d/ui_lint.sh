#!/usr/bin/env bash
# The page's lint: ESLint (with the import boundaries between the folders of ui/src) and Prettier.
# Checks: the sources pass ESLint, they are formatted, and the boundary and reach rules still
# refuse a forbidden import or access (so that a broken configuration cannot pass silently). Writes "PASSED FAILED"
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
# The import rules refuse what they should: a probe file's import must fail with the message (and
# the one import they allow must pass).
refused() {
  local file=$1 source=$2 message=$3 report
  report=$(printf '%s\nexport const x = probe;\n' "$source" | "${eslint[@]}" --stdin --stdin-filename "$file" 2>&1)
  [ $? -ne 0 ] && grep -q "$message" <<<"$report"
}
accepted() {
  printf '%s\nexport type X = probe;\n' "$2" | "${eslint[@]}" --stdin --stdin-filename "$1" >/dev/null
}
check refused src/components/ui/probe.tsx 'import { useActionStore as probe } from "@/stores";' \
  "src/components/ui may not import src/stores"
# Below ipc only the types of its generated files may be imported.
check refused src/lib/probe.ts 'import { BLOCKER_TYPES as probe } from "@/ipc/enumerations";' \
  "src/lib may not import src/ipc"
check refused src/lib/probe.ts 'import { type BlockerType, invoke as probe } from "@/ipc";' \
  "src/lib may not import src/ipc"
check accepted src/lib/probe.ts 'import type { BlockerType as probe } from "@/ipc/enumerations";'
check refused src/screens/focus/probe.tsx 'import probe from "@/screens/today/today_page";' \
  "A screen may not import another screen"
check refused src/screens/focus/probe.tsx 'import { ActionList as probe } from "@/components/action_row/action_list";' \
  "Import a component folder through its index"
# A record store reaches no other store: what a command changes beside its answer is followed.
check refused src/stores/probe_store.ts 'import { useProjectStore as probe } from "./project_store";' \
  "A store changes no other store"
# The shell's object and the web view's storage are refused through an alias as well.
check refused src/lib/probe.ts $'const w = globalThis.window;\nconst probe = w?.__KELMORA__;' \
  "Reach the shell through @/ipc."
check refused src/hooks/probe.ts $'const { localStorage: s } = globalThis;\nconst probe = s;' \
  "Keep page settings in @/lib/local_settings."
# One naming style for the page's files: snake_case (READMEs apart).
snake_case_files() {
  local odd
  odd=$(find src -type f ! -name README.md -name '*[A-Z]*')
  [ -z "$odd" ] || { echo "not snake_case: $odd"; return 1; }
}
check snake_case_files
echo "$passed $failed" > "$out"
[ "$failed" -eq 0 ]
