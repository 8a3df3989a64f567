#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest:
# unit tests, in-process window tests (offscreen), window tests under Xvfb,
# and the longer checks that other parts of the project register.
#
# Everything that any test needs is installed here, once, before the build:
# no test installs anything itself, and a test whose tool is missing is
# skipped. With CI=true (as CI sets it) every compiler warning is an error,
# in this build and in the fuzz and sanitizer builds that its tests make.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" --all
build="$top/build-test"
werror=OFF
[[ "${CI:-}" == true ]] && werror=ON
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUIVENTA_WERROR="$werror" >/dev/null
jobs=${QUIVENTA_JOBS:-$(nproc)}
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 900
