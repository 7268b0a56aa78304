#!/usr/bin/env bash
# Renders the windows and dialogs offscreen to PNG for a look at the layout:
#   scripts/screenshots.sh [FOLDER]   (default build/screenshots; BUILD_DIR=... for another build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out="${1:-$build/screenshots}"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target tobrane_screenshots >/dev/null
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/src/app/tobrane_screenshots" "$out" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
