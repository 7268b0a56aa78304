#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   ./test.sh                 build/ and its tests
#   ./test.sh --sanitize      the same with AddressSanitizer and UBSan, in build-sanitize/
# Other arguments go to ctest (./test.sh -R Split -V).
set -euo pipefail
cd "$(dirname "$0")"
build=build
configure=()
if [ "${1:-}" = "--sanitize" ]; then
    shift
    build=build-sanitize
    configure=(-DWITH_SANITIZERS=ON)
    # LibreOffice's own libraries run inside the test programs and keep memory until exit.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
fi
scripts/install-deps.sh
BUILD_DIR="$build" scripts/build.sh "${configure[@]}"
cd "$build"
ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@"
