#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest:
# unit tests, in-process window tests (offscreen), window tests under Xvfb,
# and the longer checks that other parts of the project register.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
groups=()
for list in "$top"/scripts/packages/*.txt; do
  group=$(basename "$list" .txt)
  # Only the benchmarks' own script needs the peers it measures against.
  [[ "$group" == bench ]] || groups+=("$group")
done
"$top/scripts/install-deps.sh" "${groups[@]}"
build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900
