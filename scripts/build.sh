#!/usr/bin/env bash
# Configures and builds. Arguments go to CMake's configure step on every call (so a changed
# option takes effect); BUILD_DIR chooses the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake -S . -B "$build" -G Ninja "$@"
fi
cmake --build "$build"
