#!/usr/bin/env bash
# The memory of opening a file of about 1 GiB in the main window: builds in
# Release in build-bench/, writes a 16384 x 82000 XBM text (1.06 GB, just
# under the 1 GiB that Text1 takes) into a temporary folder, opens it with
# bench/openpeak.cpp and prints the open's peak resident size (VmHWM above
# the empty program's) as a multiple of the file. Target: at most 3 x.
#
#   bench/openpeak.sh [WIDTH HEIGHT]
# QUIVENTA_JOBS limits the build's parallelism; TMPDIR names where the file
# goes (it needs about 1.1 GB of disk).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
width=${1:-16384}
height=${2:-82000}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${QUIVENTA_JOBS:-4}" --target quiventa_openpeak quiventa_makeinput >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/quiventa_makeinput" "$work/large.xbm" "$width" "$height"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
out=$("$build/bench/quiventa_openpeak" "$work/large.xbm")
echo "$out"
ratio=$(sed -n 's/.*, \([0-9.]*\) x the file$/\1/p' <<<"$out")
if awk -v r="$ratio" 'BEGIN { exit !(r <= 3) }'; then
  echo "openpeak: ${ratio} x the file, within the target of 3 x"
else
  echo "openpeak: ${ratio} x the file, above the target of 3 x"
  exit 1
fi
