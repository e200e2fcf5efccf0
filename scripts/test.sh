#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. The last line sums all suites:
# "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh || { echo "0 passed, 1 failed"; exit 1; }
bash scripts/build.sh || { echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
status=0
add() { passed=$((passed + $1)); failed=$((failed + $2)); }

# Backend suites (GoogleTest under CTest).
log=$(mktemp)
(cd build && ctest --output-on-failure -j"$(nproc)" 2>&1) | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
read -r p f < <(bash scripts/ctest_counts.sh "$log")
add "$p" "$f"
[ "$f" -eq 0 ] || status=1
failures=$(mktemp)
bash scripts/ctest_failures.sh "$log" > "$failures"

# Further suites (the sanitizer build, page unit tests, browser tests) register themselves in
# scripts/suites.d; each writes "PASSED FAILED" to the file it is given and may write its failed
# tests in short beside it (that name plus ".failures").
for suite in scripts/suites.d/*.sh; do
  [ -e "$suite" ] || continue
  out=$(mktemp)
  bash "$suite" "$out"
  rc=$?
  if [ -s "$out" ]; then
    read -r p f < "$out"
    add "$p" "$f"
  else
    add 0 1
  fi
  [ "$rc" -eq 0 ] || status=1
  [ -s "$out.failures" ] && cat "$out.failures" >> "$failures"
  rm -f "$out" "$out.failures"
done

# The failed tests in short, last, so that the end of the output names them.
if [ -s "$failures" ]; then
  echo "Failed tests:"
  cat "$failures"
fi
echo "$passed passed, $failed failed"
exit $status
