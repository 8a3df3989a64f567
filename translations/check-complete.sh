#!/usr/bin/env bash
# Tells whether every catalogue in translations/ translates every text that
# tr() marks in the sources: lupdate updates a copy of each catalogue, and
# any text that the copy then holds unfinished has no translation yet.
# Usage: check-complete.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same sources as the build's update_translations target.
mapfile -t sources < <(find "$source/shell" "$source/app" -name '*.cpp' -o -name '*.h' | sort)
# The core's table of the check's messages (QUIVENTA_NOOP), as the
# top-level CMakeLists.txt names it in QUIVENTA_MESSAGE_SOURCES.
sources+=("$source/core/check/checkmessages.cpp" "$source/core/xlib/refusalwords.cpp")
failed=0
for ts in "$source"/translations/*.ts; do
    copy="$work/$(basename "$ts")"
    cp "$ts" "$copy"
    "$lupdate" -silent -locations none -no-obsolete \
        -tr-function-alias QT_TRANSLATE_NOOP+=QUIVENTA_NOOP "${sources[@]}" -ts "$copy" >"$work/lupdate.log" 2>&1 ||
        { cat "$work/lupdate.log"; exit 1; }
    missing=$(python3 - "$copy" <<'PY'
import sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    for message in context.iter("message"):
        translation = message.find("translation")
        if translation is None or translation.get("type") == "unfinished" or not (translation.text or "").strip():
            print(f'  {context.findtext("name")}: "{message.findtext("source")}"')
PY
)
    if [[ -n "$missing" ]]; then
        echo "FAIL: $(basename "$ts") has no translation for:"
        echo "$missing"
        failed=1
    fi
done
if [[ $failed -ne 0 ]]; then
    echo "Update the catalogues with 'cmake --build BUILD_DIR --target update_translations',"
    echo "translate the new texts (linguist or any editor) and build again."
    exit 1
fi
echo "every catalogue translates every text"
