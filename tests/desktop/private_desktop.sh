# Sourced by a desktop test: runs the test script again inside an X server of its own, on a
# display it picks itself (free for certain, unlike xvfb-run -a beside other tests starting
# theirs), and a private D-Bus session; the script then ends with the inner run's status.
# It also gives the script wait_for, shown and fail (below).
if [ -z "${KELMORA_TEST_INSIDE:-}" ]; then
  desktop_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$desktop_dir/display" >/dev/null 2>&1 &
  desktop_xvfb=$!
  i=0
  until [ -s "$desktop_dir/display" ] || [ $i -ge 300 ]; do sleep 0.1; i=$((i + 1)); done
  desktop_status=0
  DISPLAY=:$(cat "$desktop_dir/display") KELMORA_TEST_INSIDE=1 dbus-run-session -- sh "$0" "$@" ||
    desktop_status=$?
  kill "$desktop_xvfb"
  wait "$desktop_xvfb" 2>/dev/null || true
  rm -rf "$desktop_dir"
  exit $desktop_status
fi

# Says what failed and shows the logs the test keeps in "$work", then ends the test.
fail() {
  echo "$1"
  for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done
  exit 1
}
# Runs the command until it succeeds, 30 s at most.
wait_for() {
  i=0
  until "$@" >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -le 300 ] || return 1
    sleep 0.1
  done
}
# The ids of the program's windows that are shown.
shown() { xdotool search --onlyvisible --name '^Kelmora$' 2>/dev/null || true; }
# Whether exactly one shows, its id then in $window: the id comes from the same look, since a
# second look right after one found none in a loaded run (and the test then unmapped window 0).
one_shown() { window=$(shown); [ -n "$window" ] && [ "$(printf '%s\n' "$window" | wc -l)" = 1 ]; }
