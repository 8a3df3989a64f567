#!/usr/bin/env bash
# Each optional library switched off in turn: the core builds without it,
# leaves out what needs it (with a message) and passes its tests; and a
# program that needs it refuses to configure, naming the Debian package.
# Last, the core alone cross-compiled for Windows.
# Only the core and its tests are built (no window, no quiventa-check), with
# the flags of scripts/test.sh's build but no debugging information, so
# that the three builds stay short.
# Usage: check-build-options.sh BUILD_FOLDER
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:?build folder}
jobs=${QUIVENTA_JOBS:-$(nproc)}
mkdir -p "$root"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# name, CMake package switched off, Debian package, library left out,
# what refuses to configure without it (a QUIVENTA_BUILD_* option).
cases=(
  "libpng PNG libpng-dev quiventa_png GUI"
  "xlib X11 libx11-dev quiventa_libx11 GUI"
  "json nlohmann_json nlohmann-json3-dev quiventa_json CLI"
)
for case in "${cases[@]}"; do
  read -r name package debian library program <<<"$case"
  build="$root/without-$name"
  echo "== without $package"
  # A program that needs the library: a configure error naming the package.
  other=GUI; [[ "$program" == GUI ]] && other=CLI
  if out=$(cmake -S "$top" -B "$root/refused-$name" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_$package=ON \
      -DQUIVENTA_BUILD_$program=ON -DQUIVENTA_BUILD_$other=OFF -DQUIVENTA_BUILD_TESTS=OFF 2>&1); then
    fail "QUIVENTA_BUILD_$program=ON configured without $package"
  elif ! grep -q "$debian" <<<"$out"; then
    fail "the configure error without $package does not name $debian: $out"
  fi
  rm -rf "$root/refused-$name"

  # The core alone: configures, leaves the library out, builds and tests.
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_$package=ON \
    -DQUIVENTA_BUILD_GUI=OFF -DQUIVENTA_BUILD_CLI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DQUIVENTA_WERROR="${QUIVENTA_WERROR:-OFF}" >"$build.log" 2>&1 ||
    { cat "$build.log"; fail "the core did not configure without $package"; continue; }
  grep -q "left out" "$build.log" || fail "no message says what is left out without $package"
  targets=$(cmake --build "$build" --target help)
  grep -q "^$library:" <<<"$targets" && fail "$library was made without $package"
  grep -q "^quiventa_core:" <<<"$targets" || fail "quiventa_core is missing without $package"
  cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1 ||
    { tail -40 "$build.build.log"; fail "the core did not build without $package"; continue; }
  (cd "$build" && ctest -LE long -j "$jobs" --timeout 300 --output-on-failure >"$build.test.log" 2>&1) ||
    { tail -40 "$build.test.log"; fail "the core's tests failed without $package"; continue; }
  tail -3 "$build.test.log"
done
# The core for Windows, cross-compiled with mingw-w64, with the check and
# its JSON report (the standard reader needs no libX11); its tests are not
# built there, nor is quiventa-check, which check_wine builds and runs
# under Wine (as windows_backend_wine and xlibreading_wine run their
# parts). Skipped when mingw-w64 is not installed.
mingw=x86_64-w64-mingw32-g++-posix
if command -v "$mingw" >/dev/null; then
  echo "== the core for Windows (mingw-w64)"
  build="$root/windows-core"
  if ! cmake -S "$top" -B "$build" -G Ninja -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER="$mingw" \
      -DQUIVENTA_BUILD_TESTS=OFF -DQUIVENTA_BUILD_CLI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
      -DQUIVENTA_WERROR="${QUIVENTA_WERROR:-OFF}" >"$build.log" 2>&1; then
    cat "$build.log"; fail "the core did not configure for Windows"
  elif ! cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1; then
    tail -40 "$build.build.log"; fail "the core did not build for Windows"
  else
    for library in quiventa_core quiventa_xlib quiventa_check quiventa_json; do
      [[ -f "$build/core/lib$library.a" ]] || fail "$library was not built for Windows"
    done
  fi
else
  echo "== the core for Windows: skipped, $mingw is missing (Debian package g++-mingw-w64-x86-64)"
fi
exit $((failures > 0))
