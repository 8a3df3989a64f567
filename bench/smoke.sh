#!/usr/bin/env bash
# Runs every benchmark and benchmark program once on a tiny image, so that
# they keep building and working; it measures nothing.
# Usage: smoke.sh DIR (the folder that holds the built benchmark programs).
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen QUIVENTA_BENCH_SIDE=64

"$bin/quiventa_bench" --benchmark_min_time=0 >"$work/bench.txt" 2>&1 || {
    cat "$work/bench.txt"
    exit 1
}
if grep -q "ERROR OCCURRED" "$work/bench.txt"; then
    cat "$work/bench.txt"
    exit 1
fi

"$bin/quiventa_makeinput" "$work/small.xbm" 64 64
[[ "$("$bin/quiventa_decodefile" "$work/small.xbm")" == "width 64, 512 bytes" ]]
"$bin/quiventa_clickpeak" 1 64 >/dev/null
echo "every benchmark and benchmark program ran"
