# Runs node's test runner in tests/e2e on the given files and writes "PASSED FAILED" to $out
# (from the TAP summary; a run that reports nothing counts as one failure), and the failed tests
# in short to "$out.failures". Sourced by the suites in scripts/suites.d, which set `out`, `root`
# and, optionally, the array `wrap` (a command to run node in).
run_node_tests() {
  local tap rc passed failed cancelled
  tap=$(mktemp)
  (cd "$root/tests/e2e" && ${wrap[@]+"${wrap[@]}"} node --test --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=tap --test-reporter-destination="$tap" "$@")
  rc=$?
  passed=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$tap" | tail -n 1)
  failed=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$tap" | tail -n 1)
  # A test cut short (its group's set-up failed) counts as failed.
  cancelled=$(sed -nE 's/^# cancelled ([0-9]+)$/\1/p' "$tap" | tail -n 1)
  [ -n "$failed" ] && failed=$((failed + ${cancelled:-0}))
  node "$root/scripts/lib/tap_failures.mjs" "$tap" > "$out.failures" 2>/dev/null
  rm -f "$tap"
  if [ -z "$passed" ] || [ -z "$failed" ]; then
    passed=0
    failed=1
  fi
  echo "$passed $failed" > "$out"
  [ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
}
