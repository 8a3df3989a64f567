#!/usr/bin/env bash
# The safe writer and the file reading built for Windows with the mingw-w64
# cross compiler, with a self-checking console test
# (safewriter_windows_test.cpp) run under Wine in a fresh prefix that is
# deleted afterwards.
# Usage: wine_test.sh SOURCE_DIR
set -euo pipefail
top=$(cd "${1:?source folder}" && pwd)
cxx=x86_64-w64-mingw32-g++-posix
for tool in "$cxx" wine wineserver; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (scripts/packages/windows.txt; scripts/install-deps.sh windows)"; exit 77; }
done

# A fresh prefix, made while the program compiles.
source "$top/tests/support/wineprefix.sh"
crossBuild "$tmp/safewriter_windows_test.exe" -O1 -- \
    tests/core/files/safewriter_windows_test.cpp core/files/safewriter.cpp \
    core/text/widename.cpp core/text/textfile.cpp core/text/pastedtext.cpp \
    core/text/messagetemplate.cpp core/work/workprogress.cpp || exit 1
mkdir "$tmp/work"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine "$tmp/safewriter_windows_test.exe" "$(winpath "$tmp/work")" </dev/null | tr -d '\r'
