#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest:
# unit tests, in-process window tests (offscreen), window tests under Xvfb,
# and the longer checks that other parts of the project register.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" --all
build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900
