#!/usr/bin/env bash
# Builds the program and its whole test suite with AddressSanitizer (leak
# checking included) and UndefinedBehaviorSanitizer in a build of its own,
# and runs every test there but the long checks (label "long", which
# include this run itself). Any sanitizer report fails the test it occurs in.
#
#   scripts/sanitize.sh [BUILD_DIR]     (default build-asan)
#
# It installs nothing: scripts/install-deps.sh --all (which scripts/test.sh
# runs) installs what it needs. Without g++'s sanitizer run-time it exits
# with 77, which CTest counts as skipped. QUIVENTA_WERROR=ON in the
# environment makes every warning of its build an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-asan"}

skip() {
  echo "SKIP: $* (scripts/install-deps.sh --all installs it)"
  exit 77
}
for tool in cmake ninja g++; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main() { return 0; }' >"$probe/probe.cpp"
g++ -fsanitize=address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null ||
  skip "g++ cannot build with AddressSanitizer and UndefinedBehaviorSanitizer (libasan, libubsan)"

# -O1 with line tables: readable stack traces, and on two cores the build
# takes a third less time than at -O2 with full debug information.
flags="-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUIVENTA_WERROR="${QUIVENTA_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "${QUIVENTA_JOBS:-$(nproc)}"

# Qt and the libraries below it are not instrumented; the suppressions name
# only their frames, never the program's.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS="suppressions=$top/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
# The tests under weston (label wayland) are left out: Qt's Wayland plugins
# keep allocations until exit from a plugin already unloaded when the leak
# report is made, which no suppression can name. Their code paths are the
# program's X11 ones, which run here.
ctest --output-on-failure -LE 'long|wayland' -j "${QUIVENTA_JOBS:-$(nproc)}" --timeout 600 && exit 0

# LeakSanitizer's own tracer now and then crashes while a Qt program exits
# ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
# error"), after every check of the test has passed. When that is the only
# way any test failed, those tests run once more; any other failure stands.
tracer_only=$(awk '
    /^[0-9]+\/[0-9]+ Testing: / { tracer = 0 }
    /LeakSanitizer has encountered a fatal error/ { tracer = 1 }
    /^Test Failed\./ { if (!tracer) other = 1 }
    END { print other ? "no" : "yes" }' Testing/Temporary/LastTest.log)
[[ "$tracer_only" == yes ]] || exit 1
echo "Only LeakSanitizer's tracer failed; running those tests again."
ctest --output-on-failure --rerun-failed --timeout 600
