#!/usr/bin/env bash
# list_actions from the page (10,000 actions, 20,000 subtasks) in the program's own window under
# one X server: the median time from the page's invoke to its parsed answer, and the longest the
# window's main loop stood still meanwhile. Usage: bench/page_list.sh [build-dir] [calls]
set -euo pipefail
build=${1:-build-release}
calls=${2:-11}
out=$(dbus-run-session -- xvfb-run -a "$build/bench/kelmora_page_list" "$calls" | tail -n 1)
echo "$out" | jq -r '
  (.page_ms | sort) as $t | $t[(($t | length) - 1) / 2 | floor] as $median
  | "list_actions from the page: median \($median * 10 | round / 10) ms over \($t | length) calls,"
    + " the window main loop stalled at most \(.longest_main_loop_stall_ms) ms"'
