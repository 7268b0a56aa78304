#!/usr/bin/env bash
# Installs what is missing, builds, and runs Tobrane: the window with no arguments,
# tobrane-cli with arguments (./run.sh split --every 5 a.docx).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
log="$(mktemp "${TMPDIR:-/tmp}/tobrane-build.XXXXXX")"
trap 'rm -f "$log"' EXIT
if ! scripts/build.sh >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed; its output is above." >&2
    exit 1
fi
rm -f "$log"
trap - EXIT

if [ $# -gt 0 ]; then
    exec build/src/cli/tobrane-cli "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. Start the window with: xvfb-run ./run.sh" >&2
    echo "or work without one:  ./run.sh split --every 5 FILE.docx   (see ./run.sh --help)" >&2
    exit 1
fi
exec build/src/app/tobrane
