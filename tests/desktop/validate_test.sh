#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo made by the build pass their validators, and the
# metainfo's release is the program's version, dated as in CHANGELOG.md.
#   validate_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 src=$2 version=$3
fail() { echo "FAILED: $*" >&2; exit 1; }
desktop-file-validate "$build/desktop/com.kelmora.app.desktop" || fail "desktop-file-validate"
metainfo=$build/desktop/com.kelmora.app.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
date=$(sed -n "s/^## \[$version\] - \([0-9-]*\).*/\1/p" "$src/CHANGELOG.md")
grep -q "<release version=\"$version\" date=\"$date\"/>" "$metainfo" ||
  fail "the metainfo's release is not $version of $date: $(grep '<release ' "$metainfo")"
echo "desktop files: valid"
