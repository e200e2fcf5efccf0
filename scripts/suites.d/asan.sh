#!/usr/bin/env bash
# The second build: the library, the backend tests and the test bridge with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), then their CTest suites. Any report fails its test.
# No benchmarks and no desktop program; the page is embedded from the ui/dist already built.
# Writes "PASSED FAILED" to $1, and the times of the build and of the tests to $1.phases.
set -uo pipefail
out=${1:?usage: asan.sh OUTPUT_FILE}
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
. scripts/lib/phases.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
phase_begin
# -g1: line tables only, which is all a sanitizer report's stack needs (inlined frames included);
# the full debug information of the variables made this build a quarter slower.
if ! cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DKELMORA_SANITIZE=ON -DKELMORA_BUILD_BENCH=OFF -DKELMORA_BUILD_DESKTOP=OFF >/dev/null ||
   ! cmake --build build-asan -j"$(nproc)"; then
  echo "0 1" > "$out"
  phase_end "sanitizer build" "$out.phases"
  exit 1
fi
phase_end "sanitizer build" "$out.phases"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase_begin
(cd build-asan && ctest --output-on-failure -j"$(nproc)" 2>&1) | tee "$log"
rc=${PIPESTATUS[0]}
phase_end "sanitizer tests" "$out.phases"
bash scripts/ctest_counts.sh "$log" > "$out"
bash scripts/ctest_failures.sh "$log" | sed 's/^✖ /✖ (sanitizer build) /' > "$out.failures"
read -r passed failed < "$out"
[ "$rc" -eq 0 ] && [ "$failed" -eq 0 ]
