#!/usr/bin/env bash
# Writes the generated files of ui/src/ipc/ (commands.ts, command_records.ts, command_results.ts, client.ts,
# event_surface.ts, enumerations.ts, changes.ts) from the command and event tables: run after adding or changing a
# command, an event or an enumeration.
# Usage: scripts/generate_ipc_surface.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target kelmora-ipc-surface -j3 >/dev/null
"$build/kelmora-ipc-surface" > "$root/ui/src/ipc/commands.ts"
"$build/kelmora-ipc-surface" --records > "$root/ui/src/ipc/command_records.ts"
"$build/kelmora-ipc-surface" --results > "$root/ui/src/ipc/command_results.ts"
"$build/kelmora-ipc-surface" --client > "$root/ui/src/ipc/client.ts"
"$build/kelmora-ipc-surface" --events > "$root/ui/src/ipc/event_surface.ts"
"$build/kelmora-ipc-surface" --enumerations > "$root/ui/src/ipc/enumerations.ts"
"$build/kelmora-ipc-surface" --changes > "$root/ui/src/ipc/changes.ts"
