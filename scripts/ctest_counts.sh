#!/usr/bin/env bash
# Reads a CTest log ($1) and prints "PASSED FAILED" from its summary line ("0 1" when it has none).
log=${1:?usage: ctest_counts.sh CTEST_LOG}
line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
if [ -z "$line" ]; then
  echo "0 1"
  exit 1
fi
f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
t=$(echo "$line" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
echo "$((t - f)) $f"
