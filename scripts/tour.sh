#!/usr/bin/env bash
# Plays a user's session on the real program under Xvfb and openbox and saves screen shots:
#   scripts/tour.sh DOCUMENT [FOLDER]   (default build/tour; BUILD_DIR=... for another build)
# Windows moved and switched, a split of DOCUMENT every page with the about box opened during
# it, then the window closed and the stop confirmed.
#   scripts/tour.sh --merge FOLDER TARGET SOURCE...
# The sources merged in the merge window with a new page for each; the target is then rendered
# to PDF in FOLDER, with each page's size printed and each page drawn small beside the shots.
# Settings and temporary files go to a folder of their own, which must be empty at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [ "${1:-}" = "--merge" ]; then
    [ $# -ge 4 ] || { echo "usage: $0 --merge FOLDER TARGET SOURCE..." >&2; exit 2; }
    out="$(realpath -m "$2")"
    target="$(realpath -m "$3")"
    shift 3
    sources=()
    for s in "$@"; do sources+=("$(realpath "$s")"); done
    play=("$out" --merge "$target" "${sources[@]}")
else
    document="$(realpath "$1")"
    out="$(realpath -m "${2:-$build/tour}")"
    play=("$out" "$document")
fi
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
        "$0" "$@"
        code=$?
        kill $wm
        exit $code' "$build/src/app/tobrane_tour" "${play[@]}" \
    2> >(grep -v -e XDG_RUNTIME_DIR >&2)
left="$(find "$private/tmp" -mindepth 1)"
if [ -n "$left" ]; then
    echo "left in TMP:" >&2
    echo "$left" >&2
    exit 1
fi
echo "nothing left in TMP"
if [ -n "${target:-}" ]; then
    # The result as a reader sees it, by a LibreOffice of its own (not the program's).
    soffice --headless --norestore "-env:UserInstallation=file://$private/render" \
        --convert-to pdf --outdir "$out" "$target" >/dev/null 2>&1
    pdf="$out/$(basename "${target%.*}").pdf"
    [ -f "$pdf" ] || { echo "the target could not be rendered" >&2; exit 1; }
    pages="$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')"
    echo "$pdf: $pages pages"
    pdfinfo -f 1 -l "$pages" "$pdf" | grep -E '^Page +[0-9]+ size'
    pdftoppm -r 12 -png "$pdf" "$out/page"
fi
