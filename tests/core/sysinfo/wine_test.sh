#!/usr/bin/env bash
# Builds the system-information lookup, its Windows backend and a
# self-checking console test with the mingw-w64 cross compiler, and runs the
# test under Wine in a fresh prefix that is deleted afterwards.
# Usage: wine_test.sh SOURCE_DIR
set -euo pipefail
top=$(cd "${1:?source folder}" && pwd)
cxx=x86_64-w64-mingw32-g++
for tool in "$cxx" wine wineserver; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (scripts/packages/windows.txt; scripts/install-deps.sh windows)"; exit 77; }
done

# A fresh prefix, made while the program compiles.
source "$top/tests/support/wineprefix.sh"

flags=(-std=c++20 -O0 -Wall -Wextra -Wpedantic -Werror -I"$top")
sources=(tests/core/sysinfo/windows_backend_test.cpp core/sysinfo/sysinfo.cpp core/sysinfo/windows/winregistry.cpp
         core/sysinfo/windows/winfiletest.cpp core/sysinfo/windows/winlauncher.cpp)
pids=()
for source in "${sources[@]}" tests/core/sysinfo/marker_program.cpp; do
  "$cxx" "${flags[@]}" -c "$top/$source" -o "$tmp/$(basename "$source" .cpp).o" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
objects=()
for source in "${sources[@]}"; do objects+=("$tmp/$(basename "$source" .cpp).o"); done
"$cxx" -static -o "$tmp/windows_backend_test.exe" "${objects[@]}" -ladvapi32 -lntdll &
link=$!
"$cxx" -static -o "$tmp/marker.exe" "$tmp/marker_program.o"
wait "$link"

if ! wait "$boot"; then
  cat "$tmp/wineboot.log"
  exit 1
fi
mkdir "$tmp/work"
# Wine's drive Z: is the root of the file system.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine "$tmp/windows_backend_test.exe" "$(winpath "$tmp/marker.exe")" "$(winpath "$tmp/work")" </dev/null
