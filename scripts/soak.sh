#!/usr/bin/env bash
# The soak: random actions on the main window (typing, pastes up to 50 MB,
# Draw Image, Clear Textbox, About, Check..., open, save, undo, cancels) on
# a sanitizer build under Xvfb with openbox, for 30 minutes by default.
# bench/soak.cpp times every _NET_WM_PING answer (at most 1 s) and checks
# that the resident size after each of the last ten largest pastes stays
# within 10 % of the first of them; a sanitizer report ends the run.
#
#   scripts/soak.sh [MINUTES [LARGEST_PASTE_BYTES [SEED [LARGE_PERCENT]]]]
#
# QUIVENTA_SOAK_BUILD names the sanitizer build's folder (default
# build-asan/ in the source tree, as scripts/sanitize.sh's; the CTest test
# soak_short gives the one sanitized_test_suite has just built, so that only
# the soak is brought up to date there). LARGE_PERCENT (default 25) is how
# many pastes in a hundred are of the largest size. Not part of CI's run
# (soak_short is its short form). QUIVENTA_JOBS limits the build's
# parallelism. Exits 0 when the run passed, 1 when a rule was broken, 77
# when g++ cannot build with the sanitizers or Xvfb/openbox are missing,
# and with the sanitizer's or the time limit's status otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
largest=${2:-52428800}
seed=${3:-1}
large_percent=${4:-25}
seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
build=${QUIVENTA_SOAK_BUILD:-"$top/build-asan"}
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'int main() { return 0; }' >"$probe/probe.cpp"
g++ -fsanitize=address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null || {
  echo "SKIP: g++ cannot build with AddressSanitizer and UndefinedBehaviorSanitizer"
  exit 77
}
# The same flags as scripts/sanitize.sh, so that one build folder serves both.
flags="-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "${QUIVENTA_JOBS:-4}" --target quiventa_soak
soak="$build/bench/quiventa_soak"
rm -rf "$probe"
trap - EXIT
# The sanitizer keeps the stack of every allocation and free it has seen,
# each distinct one for good. Unwound by frame pointers through libraries
# built without them (Qt's, libstdc++'s), nearly every stack deeper than
# its first frame is a new one: in a 5-minute run 389,273 distinct stacks
# out of 3.8 million allocations, about 4 MB a minute that would read as
# the program's memory creeping. One frame keeps that store bounded; a
# report still shows the whole stack of the faulty access.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:malloc_context_size=1"
export LSAN_OPTIONS="suppressions=$top/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The driver ends a stuck run itself two minutes after its time; this outer
# limit only catches a driver that cannot even do that. The whole process
# group goes, the X server and the window manager included.
exec timeout --kill-after=30 "$((seconds + 600))" \
  "$top/scripts/with-xvfb.sh" "$soak" "$seconds" "$largest" "$seed" "$large_percent"
