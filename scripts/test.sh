#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. The last line sums all suites:
# "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib/phases.sh
# Each phase's wall-clock and CPU time, printed as a table at the end.
phases=$(mktemp)
phase_begin
bash scripts/setup.sh || { echo "0 passed, 1 failed"; exit 1; }
phase_end "set-up" "$phases"
phase_begin
bash scripts/build.sh || { echo "0 passed, 1 failed"; exit 1; }
phase_end "build (page, program, tests, benchmarks)" "$phases"

passed=0
failed=0
status=0
add() { passed=$((passed + $1)); failed=$((failed + $2)); }

# Backend suites (GoogleTest under CTest).
phase_begin
log=$(mktemp)
(cd build && ctest --output-on-failure -j"$(nproc)" 2>&1) | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
read -r p f < <(bash scripts/ctest_counts.sh "$log")
add "$p" "$f"
[ "$f" -eq 0 ] || status=1
failures=$(mktemp)
bash scripts/ctest_failures.sh "$log" > "$failures"
phase_end "backend tests" "$phases"

# Further suites (the sanitizer build, page unit tests, browser tests) register themselves in
# scripts/suites.d; each writes "PASSED FAILED" to the file it is given and may write its failed
# tests in short beside it (that name plus ".failures"). A suite that times parts of its own (a
# build apart from its tests) writes their rows to that name plus ".phases" (scripts/lib/phases.sh);
# the table then shows those instead of the suite's one row.
for suite in scripts/suites.d/*.sh; do
  [ -e "$suite" ] || continue
  out=$(mktemp)
  phase_begin
  bash "$suite" "$out"
  rc=$?
  if [ -s "$out.phases" ]; then
    cat "$out.phases" >> "$phases"
  else
    phase_end "$(basename "$suite" .sh)" "$phases"
  fi
  if [ -s "$out" ]; then
    read -r p f < "$out"
    add "$p" "$f"
  else
    add 0 1
  fi
  [ "$rc" -eq 0 ] || status=1
  [ -s "$out.failures" ] && cat "$out.failures" >> "$failures"
  rm -f "$out" "$out.failures" "$out.phases"
done

echo
phase_table "$phases"
rm -f "$phases"

# The failed tests in short, last, so that the end of the output names them.
if [ -s "$failures" ]; then
  echo "Failed tests:"
  cat "$failures"
fi
echo "$passed passed, $failed failed"
exit $status
