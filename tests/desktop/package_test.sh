#!/usr/bin/env bash
# `cpack -G DEB` on this build makes a package that lintian passes without an error or a warning:
# it installs the files of an installation under /usr (tests/desktop/installed_files.txt) with a
# hardened program, names its maintainer as "name <address>", describes itself, ships its manual
# page, its copyright (with the licences of the page's packages) and its changelog, depends on the
# shared libraries the program links, and its desktop entry names /usr/bin/kelmora. Where the test
# runs as root, dpkg installs it into a scratch root, owns and verifies its program there (what
# the updater asks before it would replace one), and a purge leaves nothing behind.
# Prints "package test: ok" at the end.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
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
maintainer=$(dpkg-deb --field "$deb" Maintainer)
[[ $maintainer =~ ^[^\<\>@]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] || fail "Maintainer: $maintainer"
[ "$(dpkg-deb --field "$deb" Section)" = x11 ] || fail "Section: $(dpkg-deb --field "$deb" Section)"
[ "$(dpkg-deb --field "$deb" Description | wc -l)" -gt 3 ] || fail "no long description"

dpkg-deb -x "$deb" "$work/root"
entry=$work/root/usr/share/applications/com.kelmora.app.desktop
desktop-file-validate "$entry" || fail "the packaged desktop entry is not valid"
grep -qx 'Exec="/usr/bin/kelmora"' "$entry" || fail "Exec: $(grep ^Exec "$entry")"
bash "$here/hardening_test.sh" "$work/root/usr/bin/kelmora" || fail "the packaged program is not hardened"

# The changelog is the release notes, newest version first, and that is the package's.
doc=$work/root/usr/share/doc/kelmora
version=$(dpkg-deb --field "$deb" Version)
[ "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "changelog.gz: $(zcat "$doc/changelog.gz" | head -3)"
# The copyright: no licence for Kelmora's own part, and a paragraph for each package the page
# depends on and for the two development packages whose output it holds.
grep -q '^Format: .*/copyright-format/1.0/$' "$doc/copyright" ||
  fail "copyright: not in the machine-readable form"
grep -q 'No licence is granted' "$doc/copyright" || fail "copyright: the program's own terms"
for package in $(python3 -c 'import json, sys; print(*json.load(open(sys.argv[1]))["dependencies"])' \
  "$src/ui/package.json") tailwindcss lucide-static; do
  grep -qx "Files: ui/node_modules/$package/\*" "$doc/copyright" || fail "copyright: no paragraph for $package"
done
echo "copyright: $(grep -c '^Files: ui/node_modules/' "$doc/copyright") packages of the page"

lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }
sed 's/^/  lintian: /' "$work/lintian.log"
echo "lintian: no error, no warning"

if [ "$(id -u)" = 0 ]; then
  root=$work/scratch
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg -i into a scratch root"; }
  [ "$(dpkg-query --root="$root" --search /usr/bin/kelmora)" = "kelmora: /usr/bin/kelmora" ] ||
    fail "dpkg does not own /usr/bin/kelmora"
  verified=$(dpkg --root="$root" --verify kelmora) || fail "dpkg --verify: $verified"
  [ -z "$verified" ] || fail "dpkg --verify: $verified"
  dpkg --root="$root" --log=/dev/null --purge kelmora >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg --purge"; }
  left=$(cd "$root" && find . -mindepth 1 ! -path './var/lib/dpkg*' ! -path './var/lib' ! -path './var')
  [ -z "$left" ] || fail "left after the purge: $left"
  echo "installed into a scratch root, verified, purged"
fi
echo "package test: ok"
