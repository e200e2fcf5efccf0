#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo made by the build pass their validators (the
# metainfo with no remark even in the pedantic mode), the metainfo names the licence, the
# developer and the content rating that software centres show, and its release is the program's
# version, dated as in CHANGELOG.md.
#   validate_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 src=$2 version=$3
fail() { echo "FAILED: $*" >&2; exit 1; }
desktop-file-validate "$build/desktop/com.kelmora.app.desktop" || fail "desktop-file-validate"
metainfo=$build/desktop/com.kelmora.app.metainfo.xml
report=$(appstreamcli validate --no-net --pedantic --explain "$metainfo") ||
  fail "appstreamcli validate: $report"
! grep -q '^[EWIP]: ' <<<"$report" || fail "appstreamcli validate --pedantic: $report"
for field in '<project_license>LicenseRef-proprietary</project_license>' \
  '<developer_name>Kelmora developers</developer_name>' '<content_rating type="oars-1.1">'; do
  grep -qF "$field" "$metainfo" || fail "the metainfo lacks $field"
done
date=$(sed -n "s/^## \[$version\] - \([0-9-]*\).*/\1/p" "$src/CHANGELOG.md")
grep -q "<release version=\"$version\" date=\"$date\"/>" "$metainfo" ||
  fail "the metainfo's release is not $version of $date: $(grep '<release ' "$metainfo")"
echo "desktop files: valid"
