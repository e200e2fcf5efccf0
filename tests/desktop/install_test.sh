#!/usr/bin/env bash
# scripts/install.sh from this build into a temporary HOME whose path holds a blank, "%" and "$"
# and that has another program's desktop entry: the installed files are the expected set and the
# desktop entry is valid, its Exec quoted and escaped; under a private X server and D-Bus session the
# installed program, started through its desktop entry, shows a window whose class is the entry's
# StartupWMClass with the icon in 32, 128 and 256 pixels, and a desktop notification that names
# the program and its entry; after an update's one rename beside it the entry still starts it;
# `--uninstall` then leaves the HOME as it was (no cache of the desktop's tools either).
# Prints "install test: ok" at the end.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# Polls `$1` (a command) up to $2 tenths of a second.
wait_for() {
  local i=0
  until eval "$1"; do
    i=$((i + 1))
    [ "$i" -lt "$2" ] || return 1
    sleep 0.1
  done
}

if [ "${3:-}" != --session ]; then
  home="$work/h 50% \$x"
  other=org.example.Other.desktop
  mkdir -p "$home/.local/share/applications"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=true %%F\nMimeType=text/x-other;\n' \
    > "$home/.local/share/applications/$other"
  before=$(cd "$home" && find . -mindepth 1 | sort)
  HOME=$home XDG_DATA_HOME='' KELMORA_BUILD_DIR=$build bash "$src/scripts/install.sh"

  # The installed set, without the caches the desktop's tools may have written.
  got=$(cd "$home/.local" && find . -type f ! -name mimeinfo.cache ! -name icon-theme.cache \
    ! -name "$other" | sed 's|^\./||' | sort)
  want=$( (grep -v '^#' "$here/installed_files.txt"; echo share/kelmora/installed-files) | sort)
  [ "$got" = "$want" ] || fail "installed files differ:$(diff <(echo "$want") <(echo "$got") || true)"
  echo "installed:"
  echo "$got" | sed 's/^/  /'
  entry=$home/.local/share/applications/com.kelmora.app.desktop
  desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
  # One quoted argument: \ " ` $ escaped and % doubled inside it, then backslashes escaped again;
  # given to env, since GLib would look for the program before it turns %% into %.
  exec_value=$(printf '%s' "$home/.local/bin/kelmora" |
    sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')
  grep -qxF "Exec=env \"$exec_value\"" "$entry" || fail "Exec: $(grep '^Exec=' "$entry")"
  # The action "Quick Capture" starts the same program with "--capture".
  grep -qxF "Exec=env \"$exec_value\" --capture" "$entry" || fail "the capture action's Exec: $(grep '^Exec=' "$entry")"

  # The program's own folders (data, settings, caches), and those of the session's services, lie
  # outside this HOME, so that what stays after the uninstall is only what the install left.
  # An X server on a display it picks itself (free for certain, unlike xvfb-run -a beside other
  # tests starting theirs).
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  wait_for "[ -s '$work/display' ]" 200 || fail "Xvfb did not start"
  mkdir "$work/session"
  status=0
  DISPLAY=:$(cat "$work/display") HOME=$work/session KELMORA_RUN=$work/run dbus-run-session -- \
    bash "$0" "$build" "$src" --session "$entry" || status=$?
  kill "$xvfb"
  wait "$xvfb" || true
  [ "$status" = 0 ] || fail "the installed program under Xvfb"

  HOME=$home bash "$src/scripts/install.sh" --uninstall
  left=$(cd "$home" && find . -mindepth 1 | sort)
  [ "$left" = "$before" ] || fail "left after --uninstall:$(diff <(echo "$before") <(echo "$left") || true)"
  echo "install test: ok"
  exit 0
fi

# Inside the private X server and D-Bus session.
entry=$4
program=$(sed -n 's/^TryExec=//p' "$entry")
run=$KELMORA_RUN
mkdir -p "$run/data" "$run/config" "$run/cache"
mkdir -m 700 "$run/runtime"
export XDG_DATA_HOME=$run/data XDG_CONFIG_HOME=$run/config XDG_CACHE_HOME=$run/cache
export XDG_RUNTIME_DIR=$run/runtime

dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  > "$run/monitor" 2>&1 &
monitor=$!
/usr/lib/notification-daemon/notification-daemon --replace >/dev/null 2>&1 &
daemon=$!
trap 'kill $monitor $daemon 2>/dev/null || true' EXIT
wait_for "dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true" 200 ||
  fail "no notification daemon"

# A first start makes the database; a reminder due a minute ago then fires at the next start.
# Read the whole output, so that the self-test's window is gone before the next program's is
# looked for (grep -q would leave at the first match, with the program still running).
selftest=$(KELMORA_SELFTEST=1 "$program" 2>&1)
grep -q "selftest: ok" <<<"$selftest" || fail "the installed program's self-test"
sqlite3 "$XDG_DATA_HOME/com.kelmora.app/kelmora.db" "
  INSERT INTO actions (title) VALUES ('Ship the installer');
  INSERT INTO reminders (action_id, remind_at)
    VALUES (last_insert_rowid(), datetime('now', 'localtime', '-1 minutes'));"

class=$(sed -n 's/^StartupWMClass=//p' "$entry")
# Starts the program as the application menu does and checks its window; answers its pid.
launch_and_check() {
  gio launch "$entry" >/dev/null 2>&1 || fail "gio launch $entry"
  # The window "Kelmora" (GTK's hidden leader window has the class too, but no name). A window
  # may come and go while the program starts, and GTK names a window before it hands over its
  # icons: poll until one window shows its name, class and icons.
  local window="\"Kelmora\": (\"$class\" \"$class\")"
  id=""
  shown_window() {
    id=$(xwininfo -root -children | grep -F "$window" | awk '{w = $1} END {print w}')
    [ -n "$id" ] && xprop -id "$id" _NET_WM_ICON 2>/dev/null | grep -q "Icon ("
  }
  wait_for shown_window 600 || fail "no window of class $class with its icons"
  xprop -id "$id" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"$class\", \"$class\"" ||
    fail "window class: $(xprop -id "$id" WM_CLASS)"
  local sizes
  sizes=$(xprop -len 1000000 -id "$id" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  [ "$sizes" = "Icon (32 x 32) Icon (128 x 128) Icon (256 x 256) " ] || fail "window icons: $sizes"
  echo "window $id: $(xprop -id "$id" WM_CLASS), $sizes" >&2
  xprop -id "$id" _NET_WM_PID | awk '{print $3}'
}

pid=$(launch_and_check) || exit 1
notified="grep -q 'string \"Ship the installer\"' '$run/monitor'"
wait_for "$notified" 300 || fail "no notification: $(cat "$run/monitor")"
call=$(sed -n '/member=Notify/,$p' "$run/monitor")
echo "$call" | sed -n '2p' | grep -q 'string "Kelmora"' || fail "the notification's application: $call"
echo "$call" | sed -n '4p' | grep -q 'string "com.kelmora.app"' || fail "the notification's icon: $call"
echo "$call" | tr -s ' \n' ' ' | grep -q 'string "desktop-entry" variant string "com.kelmora.app"' ||
  fail "the notification's desktop entry: $call"
echo "notification: Kelmora, desktop-entry com.kelmora.app"
kill -TERM "$pid"
wait_for "! kill -0 $pid 2>/dev/null" 300 || fail "the program did not end"
wait_for "! xwininfo -root -children | grep -qF '\"Kelmora\":'" 300 || fail "the program's window stayed"

# An update replaces the program with one rename in its folder; the entry starts the new file.
cp -p "$program" "$(dirname "$program")/.kelmora.update-test"
mv -f "$(dirname "$program")/.kelmora.update-test" "$program"
pid=$(launch_and_check) || exit 1
kill -TERM "$pid"
wait_for "! kill -0 $pid 2>/dev/null" 300 || fail "the program did not end"
wait_for "! xwininfo -root -children | grep -qF '\"Kelmora\":'" 300 || fail "the program's window stayed"
echo "started through the desktop entry after an update's rename"
