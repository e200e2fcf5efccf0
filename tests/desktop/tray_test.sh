#!/bin/sh
# The tray icon as a panel sees it, under a private X server and D-Bus session with a stand-in
# tray (status_notifier_watcher.py): the icon registers, its image is the program's symbolic
# glyph (found by name in the folder it names, so the panel draws it in its own text colour), and
# its menu holds the four entries with the quick-capture key the page uses.
# Usage: tray_test.sh PROGRAM SOURCE_DIR
set -eu
program="$1"
source_dir="$2"
# No accessibility bus: these tests need none, and a slow one only adds warnings.
export NO_AT_BRIDGE=1
. "$(dirname "$0")/private_desktop.sh"
work=$(mktemp -d)
tray= pid=
cleanup() {
  for p in $pid $tray; do kill -TERM "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$1"
  echo "--- the program"; cat "$work/program.log"
  echo "--- the tray"; cat "$work/tray.log"
  exit 1
}

/usr/bin/python3 "$source_dir/tests/desktop/status_notifier_watcher.py" >"$work/tray.log" 2>&1 &
tray=$!
wait_for grep -q '^ready$' "$work/tray.log" || fail "the stand-in tray did not start"

mkdir -m 700 -p "$work/data" "$work/runtime"
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" "$program" >"$work/program.log" 2>&1 &
pid=$!
wait_for grep -q '^item ' "$work/tray.log" || fail "no tray icon registered"
set -- $(grep '^item ' "$work/tray.log" | head -n 1)
sender=$2 path=$3
property() {
  gdbus call --session --dest "$sender" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}

# gdbus writes a property as (<'text'>,) or (<objectpath '/path'>,).
name=$(property IconName | sed -nE "s/^\(<'(.*)'>,\)$/\1/p")
folder=$(property IconThemePath | sed -nE "s/^\(<'(.*)'>,\)$/\1/p")
case "$name" in
  *-symbolic) ;;
  *) fail "the icon's name '$name' is not that of a symbolic icon" ;;
esac
cmp -s "$folder/$name.svg" "$source_dir/resources/icons/tray-symbolic.svg" ||
  fail "the folder '$folder' holds no glyph '$name.svg'"
# A symbolic icon is drawn by its fills, which the panel recolours.
grep -q 'stroke=' "$folder/$name.svg" && fail "the glyph draws strokes, which a panel does not recolour"

menu=$(property Menu | sed -nE "s/^\(<objectpath '(.*)'>,\)$/\1/p")
[ -n "$menu" ] || fail "the icon names no menu"
gdbus call --session --dest "$sender" --object-path "$menu" \
  --method com.canonical.dbusmenu.GetLayout -- 0 -1 '@as []' >"$work/menu"
labels=$(grep -o "'label': <'[^']*'>" "$work/menu" | sed -E "s/'label': <'(.*)'>/\1/")
expected=$(printf '%s\n' "Quick Capture (Ctrl+N)" "Show Window" "Quit")
[ "$labels" = "$expected" ] || fail "the menu's entries are: $labels"
grep -q "'type': <'separator'>" "$work/menu" || fail "the menu has no separator"
echo "tray: ok"
