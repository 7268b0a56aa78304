#!/usr/bin/env bash
# Plays a user's session on the real program under Xvfb and openbox and saves screen shots:
#   scripts/tour.sh DOCUMENT [FOLDER]   (default build/tour; BUILD_DIR=... for another build)
# Windows moved and switched, a split of DOCUMENT every page with the about box opened during
# it, then the window closed and the stop confirmed. Settings and temporary files go to a
# folder of their own, which must be empty at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
document="$(realpath "$1")"
out="$(realpath -m "${2:-$build/tour}")"
cmake --build "$build" --target tobrane_tour >/dev/null
mkdir -p "$out"
private="$(mktemp -d)"
trap 'rm -rf "$private"' EXIT
mkdir -p "$private/tmp" "$private/config"
TMP="$private/tmp" XDG_CONFIG_HOME="$private/config" \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        openbox >/dev/null 2>&1 &
        wm=$!
        sleep 1
        "$0" "$1" "$2"
        code=$?
        kill $wm
        exit $code' "$build/src/app/tobrane_tour" "$out" "$document" \
    2> >(grep -v -e XDG_RUNTIME_DIR >&2)
left="$(find "$private/tmp" -mindepth 1)"
if [ -n "$left" ]; then
    echo "left in TMP:" >&2
    echo "$left" >&2
    exit 1
fi
echo "nothing left in TMP"
