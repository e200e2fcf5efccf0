#!/usr/bin/env bash
# Image uploads and the statistics over years of data, each figure beside its goal, in one run:
#   1. kelmora_data_goals: uploads through the dispatch (a 20 MB image, ten of 2 MB: time, peak
#      memory) as a value per byte (before), as the JSON text the test bridge sends, and as the
#      window's page now sends them (the bytes staged ahead of a small message); the statistics
#      at 5,000 and 50,000 actions of years of use and of a crammed year, before and now;
#   2. the program's own window and shell (kelmora_page_list): the same uploads sent by the page
#      (a Uint8Array in the arguments), with the longest stall of the window's main loop and of
#      the page's thread meanwhile, and list_actions at 100,000 top-level actions (with 200,000
#      subtasks).
# A build of an earlier start given as BEFORE (its kelmora_page_list copied into BEFORE/bench/, or
# the same bench/ folder built against the older sources) runs step 2 there too, with that
# build's own transport.
# Usage: bench/data_goals.sh [build-dir] [BEFORE-build-dir]
set -euo pipefail
build=${1:-build-release}
before=${2:-}
for f in "$build/bench/kelmora_data_goals" "$build/bench/kelmora_page_list"; do
  [[ -x $f ]] || { echo "missing $f: build the targets kelmora_data_goals kelmora_page_list" >&2; exit 2; }
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Image uploads through the dispatch (each way in a process of its own)"
for way in before text staged; do "$build/bench/kelmora_data_goals" uploads $way; done
"$build/bench/kelmora_data_goals" statistics

window() {  # build, calls, actions, mode
  dbus-run-session -- xvfb-run -a "$1/bench/kelmora_page_list" "$2" "$3" "${4:-}" | tail -n 1
}
uploads() {  # label, build, mode
  window "$2" 0 10 "$3" | jq -r --arg name "$1" '
    (.page_ms) as $p
    | "\($name): 20 MB \($p.big_ms | round) ms, ten 2 MB \($p.ten_ms | round) ms"
      + " (\(($p.big_ms / $p.ten_ms * 100 | round) / 100)x, goal <= 1.5x);"
      + " the window main loop stalled at most \(.longest_main_loop_stall_ms) ms, the page"
      + " \($p.page_longest_stall_ms | round) ms (goal: a click answered within 200 ms);"
      + " peak memory \(.peak_above_start_mb) MB above the start"
      + " (\((.peak_above_start_mb / 20 * 10 | round) / 10)x the image, goal <= 5x)"'
}
list() {  # label, build
  window "$2" 5 100000 | jq -r --arg name "$1" '
    (.page_ms | sort) as $t | $t[(($t | length) - 1) / 2 | floor] as $median
    | "\($name): list_actions at 100,000 actions from the page: median \($median | round) ms"
      + " over \($t | length) calls, the window main loop stalled at most \(.longest_main_loop_stall_ms) ms"'
}
echo
echo "In the program's window (Xvfb)"
if [[ -n $before ]]; then
  uploads "before, uploads" "$before" upload
fi
uploads "now, uploads" "$build" upload
if [[ -n $before ]]; then
  list "before" "$before"
fi
list "now" "$build"
