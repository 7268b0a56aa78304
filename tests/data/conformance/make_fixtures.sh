#!/usr/bin/env bash
# Makes the conformance fixture documents from the hand-written flat ODT files in src/:
# every one as .docx (Word 2007-365 filter), three_pages also as .doc and as a .docx written by
# the other OOXML filter (three_pages_ooxml.docx). Run it again after changing a source and commit
# the results. Uses a private LibreOffice profile of its own, removed at the end.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
soffice="${SOFFICE:-soffice}"
work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

convert() {  # convert EXTENSION FILTER SOURCE TARGET-NAME
    rm -rf -- "$work/out"
    "$soffice" --headless --norestore --nologo --nolockcheck \
        "-env:UserInstallation=file://$work/profile" \
        --convert-to "$1:$2" --outdir "$work/out" "$3" >/dev/null 2>&1 || true
    # soffice exits 0 even when it could not load the file: the output is the proof.
    local out="$work/out/$(basename "${3%.fodt}").$1"
    if [[ ! -s "$out" ]]; then
        echo "conversion to $1 failed: $3" >&2
        exit 1
    fi
    mv -f -- "$out" "$here/$4"
}

for source in "$here"/src/*.fodt; do
    convert docx "MS Word 2007 XML" "$source" "$(basename "${source%.fodt}").docx"
done
convert doc "MS Word 97" "$here/src/three_pages.fodt" three_pages.doc
convert docx "Office Open XML Text" "$here/src/three_pages.fodt" three_pages_ooxml.docx
ls -l "$here"/*.docx "$here"/*.doc
