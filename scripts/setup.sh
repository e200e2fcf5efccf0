#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine (as root).
# Safe to run again: apt-get and npm skip what is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config ninja-build git ca-certificates
  libsqlite3-dev sqlite3
  libboost1.81-dev libboost-json1.81-dev
  libcurl4-openssl-dev libarchive-dev libsodium-dev libbrotli-dev libssl-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libnotify-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-x11 notification-daemon imagemagick xclip
  desktop-file-utils appstream librsvg2-bin x11-utils xdotool libglib2.0-bin gtk-update-icon-cache lintian
  chromium chromium-driver webkit2gtk-driver
  fonts-wqy-microhei fonts-noto-color-emoji
  zip unzip zstd bzip2 xz-utils python3 python3-gi openssl minisign jq
  at-spi2-core gir1.2-atspi-2.0
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The page (ui), its lint tools (ui/lint, with a TypeScript of their own for parsing) and the
# browser tests (tests/e2e, playwright-core driving Debian's chromium, axe-core for the
# accessibility scan). The lock files pin every version; never fetch a browser of npm's own.
for dir in "$root/ui" "$root/ui/lint" "$root/tests/e2e"; do
  [ -f "$dir/package.json" ] || continue
  if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
  fi
done
