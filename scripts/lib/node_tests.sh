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

# Runs the given files side by side, `jobs` at a time (default: half the cores this process may
# use, at least two; KELMORA_TEST_JOBS sets it), each in a test run of its own (run_node_tests),
# started in the order given, so the longest files should come first. Each file's output is
# printed whole once it ends; "PASSED FAILED" in $out and the failures in "$out.failures" are
# the sums over the files. `wrap` applies to each file's run.
run_node_test_files() {
  local jobs=${KELMORA_TEST_JOBS:-$(($(nproc) / 2))}
  [ "$jobs" -ge 2 ] || jobs=2
  local dir total=$# next=0 running=0 status=0 pid i passed=0 failed=0 p f
  local -a files=("$@")
  local -A slot=() began=()
  dir=$(mktemp -d)
  while [ "$next" -lt "$total" ] || [ "$running" -gt 0 ]; do
    if [ "$next" -lt "$total" ] && [ "$running" -lt "$jobs" ]; then
      (out="$dir/$next" run_node_tests "${files[$next]}") > "$dir/$next.log" 2>&1 &
      slot[$!]=$next
      began[$next]=$SECONDS
      next=$((next + 1))
      running=$((running + 1))
      continue
    fi
    # The next run to end; its output whole.
    wait -n -p pid "${!slot[@]}" || status=1
    i=${slot[$pid]}
    unset "slot[$pid]"
    echo "── ${files[$i]} ($((SECONDS - began[$i])) s)"
    cat "$dir/$i.log"
    running=$((running - 1))
  done
  for ((i = 0; i < total; i++)); do
    if [ -s "$dir/$i" ]; then read -r p f < "$dir/$i"; else p=0 f=1; fi
    passed=$((passed + p))
    failed=$((failed + f))
    [ -s "$dir/$i.failures" ] && cat "$dir/$i.failures"
  done > "$out.failures"
  rm -rf "$dir"
  echo "$passed $failed" > "$out"
  [ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
}
