#!/usr/bin/env bash
# The standard reading built for Windows with the mingw-w64 cross compiler
# and run under Wine, in a fresh prefix that is deleted afterwards: its
# listing of every crafted file and X11 bitmap (readinglisting.cpp), on the
# vector path and on the plain one, must be the listing that the same
# program built for Linux gives, which xlibreading_tests hold to libX11.
# Usage: wine_test.sh SOURCE_DIR LINUX_LISTING_PROGRAM
set -euo pipefail
top=$(cd "${1:?source folder}" && pwd)
linux=${2:?the listing program built for Linux}
cxx=x86_64-w64-mingw32-g++-posix
for tool in "$cxx" wine wineserver; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (scripts/packages/windows.txt; scripts/install-deps.sh windows)"; exit 77; }
done

# A fresh prefix, made while the program compiles.
source "$top/tests/support/wineprefix.sh"
crossBuild "$tmp/readinglisting.exe" -O2 -- \
    tests/core/xlib/readinglisting.cpp core/xlib/xlibreading.cpp core/xlib/xlibheader.cpp \
    core/xlib/refusalwords.cpp core/text/messagetemplate.cpp core/xbm/usualblock.cpp \
    core/work/workprogress.cpp || exit 1

folders=("$top/tests/cli/files")
for folder in "$top"/fuzz/corpus/*/; do folders+=("${folder%/}"); done
[[ -d /usr/include/X11/bitmaps ]] && folders+=(/usr/include/X11/bitmaps)
winpath() { printf 'Z:%s' "${1//\//\\}"; }
windows=()
for folder in "${folders[@]}"; do windows+=("$(winpath "$folder")"); done

"$linux" "${folders[@]}" >"$tmp/linux.txt"
status=0
for simd in "" 1; do
  QUIVENTA_NO_SIMD=$simd wine "$tmp/readinglisting.exe" "${windows[@]}" </dev/null |
    tr -d '\r' >"$tmp/windows.txt"
  what="vector path"; [[ -n $simd ]] && what="plain path"
  if diff -u "$tmp/linux.txt" "$tmp/windows.txt" >"$tmp/diff.txt"; then
    echo "$(wc -l <"$tmp/linux.txt") files read alike on Linux and under Wine ($what)"
  else
    echo "FAIL: the Windows build reads otherwise ($what):"
    head -40 "$tmp/diff.txt"
    status=1
  fi
done
exit $status
