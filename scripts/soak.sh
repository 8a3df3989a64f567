#!/usr/bin/env bash
# The soak: random actions on the main window (typing, pastes up to 50 MB,
# Draw Image, Clear Textbox, About, Check..., open, save, undo, cancels) on
# a sanitizer build under Xvfb with openbox, for 30 minutes by default.
# bench/soak.cpp times every _NET_WM_PING answer (at most 1 s) and checks
# that the resident size after each of the last ten largest pastes stays
# within 10 % of the first of them; a sanitizer report ends the run.
#
#   scripts/soak.sh [MINUTES [LARGEST_PASTE_BYTES [SEED]]]
# Not part of CI's run. QUIVENTA_JOBS limits the build's parallelism.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
largest=${2:-52428800}
seed=${3:-1}
build="$top/build-asan"
flags="-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "${QUIVENTA_JOBS:-4}" --target quiventa_soak
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$top/scripts/sanitize-leaks.supp"
exec "$top/scripts/with-xvfb.sh" "$build/bench/quiventa_soak" "$((minutes * 60))" "$largest" "$seed"
