# Times the phases of a script: `phase_begin`, the work, then `phase_end NAME FILE` appends
# "NAME<TAB>WALL<TAB>CPU" (seconds) to FILE. CPU is user plus system time of the processes the
# shell waited for meanwhile (its children and theirs), so it stays comparable on a loaded machine.
# Sourced by scripts/test.sh and the suites that time parts of their own.
# Sets phase_cpu to the CPU seconds of the children waited for so far. `times` runs in this
# shell (in a command substitution it would read a fresh subshell's zeros).
phase_read_cpu() {
  local file
  file=$(mktemp)
  times > "$file"
  phase_cpu=$(awk 'NR == 2 {
      split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.1f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$file")
  rm -f "$file"
}

phase_begin() {
  phase_started=$(date +%s.%N)
  phase_read_cpu
  phase_cpu_started=$phase_cpu
}

phase_end() {
  local name=$1 file=$2 now
  now=$(date +%s.%N)
  phase_read_cpu
  awk -v n="$name" -v t0="$phase_started" -v t1="$now" -v c0="$phase_cpu_started" -v c1="$phase_cpu" \
    'BEGIN { printf "%s\t%.1f\t%.1f\n", n, t1 - t0, c1 - c0 }' >> "$file"
}

# Prints the rows of FILE as a table with a total, minutes and seconds.
phase_table() {
  awk -F '\t' '
    function mmss(t) { t = int(t + 0.5); return sprintf("%d:%02d", t / 60, t % 60) }
    { rows[NR] = $1; wall[NR] = $2; cpu[NR] = $3; tw += $2; tc += $3; if (length($1) > width) width = length($1) }
    END {
      if (width < 5) width = 5
      line = "%-" width "s  %8s  %8s\n"
      printf line, "Phase", "wall", "CPU"
      for (i = 1; i <= NR; i++) printf line, rows[i], mmss(wall[i]), mmss(cpu[i])
      printf line, "total", mmss(tw), mmss(tc)
    }' "$1"
}
