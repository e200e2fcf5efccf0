#!/usr/bin/env bash
# Writes ui/src/ipc/commands.ts, command_records.ts and command_results.ts from the command table: run after adding or changing a command.
# Usage: scripts/generate_ipc_surface.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target kelmora-ipc-surface -j3 >/dev/null
"$build/kelmora-ipc-surface" > "$root/ui/src/ipc/commands.ts"
"$build/kelmora-ipc-surface" --records > "$root/ui/src/ipc/command_records.ts"
"$build/kelmora-ipc-surface" --results > "$root/ui/src/ipc/command_results.ts"
