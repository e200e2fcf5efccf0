#!/usr/bin/env bash
# `cpack -G DEB` on this build makes a package that installs the files of an installation under
# /usr (tests/desktop/installed_files.txt), depends on the shared libraries the program links,
# and whose desktop entry names /usr/bin/kelmora. Prints "package test: ok" at the end.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/*.deb)
echo "package: $(basename "$deb")"
got=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
want=$(grep -v '^#' "$here/installed_files.txt" | sort)
[ "$got" = "$want" ] || fail "packaged files differ:$(diff <(echo "$want") <(echo "$got") || true)"
echo "$got" | sed 's/^/  /'
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in libwebkit2gtk-4.1-0 libgtk-3-0 libsqlite3-0 libnotify4; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done
dpkg-deb -x "$deb" "$work/root"
entry=$work/root/usr/share/applications/com.kelmora.app.desktop
desktop-file-validate "$entry" || fail "the packaged desktop entry is not valid"
grep -qx 'Exec="/usr/bin/kelmora"' "$entry" || fail "Exec: $(grep ^Exec "$entry")"
echo "package test: ok"
