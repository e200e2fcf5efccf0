#!/usr/bin/env bash
# Runs the database benchmarks once, each measure beside its bare-SQLite yardstick on the same
# file, and prints the medians and their ratios. Usage: bench/ratios.sh [build-dir]
# (a Release build: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release).
set -euo pipefail
build=${1:-build-release}
out=$(mktemp)
"$build/bench/kelmora_bench" --benchmark_filter='_(Dispatch|Raw)$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out"
jq -r '
  [.benchmarks[] | select(.aggregate_name == "median")
   | {key: .run_name, value: {t: .real_time, unit: .time_unit, syncs: (.syncs // null)}}]
  | from_entries as $m
  | ($m | keys | map(select(endswith("_Dispatch")) | rtrimstr("_Dispatch")))[] as $k
  | $m[$k + "_Dispatch"] as $d | $m[$k + "_Raw"] as $r
  | "\($k): \($d.t | . * 100 | round / 100) \($d.unit) vs raw \($r.t | . * 100 | round / 100) \($r.unit)"
    + " = \(($d.t / $r.t) * 100 | round / 100)x"
    + (if $d.syncs then ", syncs per call \($d.syncs | . * 10 | round / 10) vs \($r.syncs | . * 10 | round / 10)" else "" end)
' "$out"
rm -f "$out"
