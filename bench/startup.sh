#!/usr/bin/env bash
# Start-up to the page's first answer: the program's self-test (which exits once the page's calls
# are answered) beside a bare WebKitGTK window showing the same page, alternated in one run under
# one X server, on a fresh data directory each time. Prints the medians and their ratio.
# Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
runs=${2:-15}
exec dbus-run-session -- xvfb-run -a bash -s "$root" "$build" "$runs" <<'INNER'
set -euo pipefail
root=$1; build=$2; runs=$3
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
now() { date +%s%N; }
for i in $(seq "$runs"); do
  mkdir -p "$work/$i"
  t0=$(now); XDG_DATA_HOME="$work/$i" KELMORA_SELFTEST=1 "$build/kelmora" >/dev/null; t1=$(now)
  "$build/bench/kelmora_bare_window" "$root/ui/dist" >/dev/null; t2=$(now)
  echo "$(( (t1 - t0) / 1000 )) $(( (t2 - t1) / 1000 ))"
done >"$work/times"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
k=$(cut -d' ' -f1 "$work/times" | median)
b=$(cut -d' ' -f2 "$work/times" | median)
awk -v k="$k" -v b="$b" 'BEGIN {printf "start-up to the first answer: %.1f ms vs bare window %.1f ms = %.2fx\n", k/1000, b/1000, k/b}'
INNER
