#!/usr/bin/env bash
# The writer and the file names build for Windows too: compiled with the
# mingw-w64 cross compiler, warnings as errors.
# Usage: windows_build_test.sh SOURCE_DIR
set -euo pipefail
top=$(cd "${1:?source folder}" && pwd)
cxx=x86_64-w64-mingw32-g++
command -v "$cxx" >/dev/null ||
  { echo "SKIP: $cxx is missing (scripts/packages/windows.txt; scripts/install-deps.sh windows)"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for source in core/files/safewriter.cpp core/files/filename.cpp; do
  "$cxx" -std=c++20 -O0 -Wall -Wextra -Wpedantic -Werror -I"$top" -c "$top/$source" \
    -o "$tmp/$(basename "$source" .cpp).o"
done
echo "core/files builds for Windows"
