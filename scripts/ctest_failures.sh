#!/usr/bin/env bash
# Reads a CTest log ($1) and prints its list of failed tests, if any.
log=${1:?usage: ctest_failures.sh CTEST_LOG}
sed -n '/^The following tests FAILED:/,/^[^[:space:]]/{/^[[:space:]]/p}' "$log" | sed -E 's/^[[:space:]]+[0-9]+ - /✖ /'
