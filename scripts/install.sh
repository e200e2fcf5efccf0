#!/usr/bin/env bash
# Installs Kelmora for the current user, without root:
#   the program          ~/.local/bin/kelmora (its release notes are stored in it)
#   its manual page      ~/.local/share/man/man1/kelmora.1.gz (man finds it beside ~/.local/bin)
#   its documents        ~/.local/share/doc/kelmora/: copyright, changelog.gz
#   its desktop files    $XDG_DATA_HOME (default ~/.local/share): applications/com.kelmora.app.desktop,
#                        metainfo/com.kelmora.app.metainfo.xml, icons/hicolor/*/apps/com.kelmora.app.*
# and refreshes the desktop's caches where their tools exist. The program's folder is the user's
# own, so an update installed from the update dialog (one rename there) keeps the launcher working.
#
#   bash scripts/install.sh               builds a Release build in build-release/ (if needed) and
#                                         installs it
#   KELMORA_BUILD_DIR=DIR bash scripts/install.sh
#                                         installs from that existing build instead
#   bash scripts/install.sh --uninstall   removes exactly what the install put there, and the
#                                         caches it made (the user's data stay: see README.md)
#
# The files are those of `cmake --install` (cmake/install.cmake); the list of what was installed,
# with the folders and caches the install made, is kept in ~/.local/share/kelmora/installed-files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
: "${HOME:?HOME is not set}"
prefix=$HOME/.local
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
case $data_home in /*) ;; *) data_home=$HOME/.local/share ;; esac
record=$prefix/share/kelmora/installed-files

say() { printf 'install.sh: %s\n' "$*" >&2; }

# The caches of the folders we install into: the desktop entries' MIME cache and the icon theme's
# cache (only where the theme has its index, which the cache needs).
mime_cache=$data_home/applications/mimeinfo.cache
icon_cache=$data_home/icons/hicolor/icon-theme.cache
cache_files=("$mime_cache" "$icon_cache")
refresh_cache() {
  case $1 in
    "$mime_cache")
      if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$data_home/applications" ]; then
        update-desktop-database -q "$data_home/applications" || true
      fi
      ;;
    "$icon_cache")
      local theme=$data_home/icons/hicolor
      if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$theme/index.theme" ]; then
        gtk-update-icon-cache -q -f "$theme" || true
      fi
      ;;
  esac
}
refresh_caches() {
  local c
  for c in "${cache_files[@]}"; do refresh_cache "$c"; done
}

uninstall() {
  if [ ! -f "$record" ]; then
    say "nothing to remove: $record does not exist"
    return 0
  fi
  local kind path
  local -a dirs=() caches=()
  while IFS=' ' read -r kind path; do
    case $kind in
      file) rm -f -- "$path" ;;
      dir) dirs+=("$path") ;;
      cache) caches+=("$path") ;;
    esac
  done < "$record"
  rm -f -- "$record"
  # A cache the install made goes, also where the folder holds other programs' files (the desktop
  # reads them without it, as before the install); one that was there before is brought up to date.
  local c ours
  for path in "${caches[@]}"; do rm -f -- "$path"; done
  for c in "${cache_files[@]}"; do
    ours=no
    for path in "${caches[@]}"; do [ "$path" = "$c" ] && ours=yes; done
    [ "$ours" = yes ] || refresh_cache "$c"
  done
  # The folders the install made, deepest first, where they are empty now.
  local i
  for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
    rmdir -- "${dirs[i]}" 2>/dev/null || true
  done
  say "removed Kelmora"
}

# The Release build to install from: KELMORA_BUILD_DIR, or build-release/ made or brought up to
# date here.
build_dir() {
  if [ -n "${KELMORA_BUILD_DIR:-}" ]; then
    if [ ! -x "$KELMORA_BUILD_DIR/kelmora" ] || [ ! -f "$KELMORA_BUILD_DIR/cmake_install.cmake" ]; then
      say "KELMORA_BUILD_DIR=$KELMORA_BUILD_DIR holds no built program (kelmora)"
      return 1
    fi
    (cd "$KELMORA_BUILD_DIR" && pwd)
    return 0
  fi
  local tool
  for tool in cmake ninja npm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      say "$tool is missing: run 'bash scripts/setup.sh' as root first"
      return 1
    fi
  done
  (cd "$root/ui" && npm run build --silent) >&2
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKELMORA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build-release" --target kelmora >&2
  printf '%s\n' "$root/build-release"
}

install() {
  local build
  build=$(build_dir)
  # A former install is removed first, so the record lists only this one's files.
  [ -f "$record" ] && uninstall
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  # Staged, then moved: the program into ~/.local/bin, the rest into the data folder.
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --strip >/dev/null
  local staged=$stage$prefix
  local -a lines=()
  local c
  for c in "${cache_files[@]}"; do
    [ -e "$c" ] || lines+=("cache $c")
  done
  # Makes the folders that the file $1 needs, outermost first, and records them.
  make_folders_for() {
    local -a made=()
    local d
    d=$(dirname "$1")
    while [ ! -d "$d" ]; do
      made=("$d" "${made[@]}")
      d=$(dirname "$d")
    done
    for d in "${made[@]}"; do
      mkdir -- "$d"
      lines+=("dir $d")
    done
  }
  local from to rel
  while IFS= read -r -d '' from; do
    rel=${from#"$staged"/}
    case $rel in
      bin/* | share/kelmora/* | share/man/* | share/doc/*) to=$prefix/$rel ;;
      share/*) to=$data_home/${rel#share/} ;;
      *) say "unexpected file in the install set: $rel"; return 1 ;;
    esac
    make_folders_for "$to"
    # Beside the target and renamed over it, as an update does: a running program keeps its file.
    cp -p -- "$from" "$to.installing"
    mv -f -- "$to.installing" "$to"
    lines+=("file $to")
  done < <(find "$staged" -type f -print0 | sort -z)
  make_folders_for "$record"
  lines+=("file $record")
  printf '%s\n' "${lines[@]}" > "$record"
  refresh_caches
  say "installed Kelmora: $prefix/bin/kelmora and its desktop entry in $data_home/applications"
  case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) say "note: $prefix/bin is not on PATH; the application menu starts it all the same" ;;
  esac
}

case ${1:-} in
  "") install ;;
  --uninstall) uninstall ;;
  *)
    echo "usage: install.sh [--uninstall]   (KELMORA_BUILD_DIR=DIR: install from that build)" >&2
    exit 2
    ;;
esac
