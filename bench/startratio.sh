#!/usr/bin/env bash
# `quiventa FILE` until its picture is on screen, against a minimal Qt
# program that reads the same file with QImage and paints it
# (bench/qtshow.cpp), as whole processes under Xvfb with openbox, on a
# 1 MB (1120 x 1120) and the 13 MB (4096 x 4096) XBM text. For each file
# quiventa_x11probe starts both in turns, from the fork until the window's
# top-left pixels are the image's exactly, and prints both medians and
# their ratio. Targets: ratio <= 1.2 for a file under 8 MB (the 1 MB one),
# <= 1.0 for a larger one (the 13 MB one). Run by bench/run.sh, or alone:
#
#   bench/startratio.sh BUILD_DIR [ROUNDS [FILE...]]
#
# FILEs in place of the two (bench/smoke.sh gives a tiny one); BENCH_DATA
# in place of BUILD_DIR/bench-data for the files made and written. BUILD_DIR holds a build with quiventa, quiventa_qtshow, quiventa_x11probe
# and quiventa_makeinput. Prints a table with the command that measured
# each figure; exits 1 when a target is not met, 77 when the X server or
# the probe is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
rounds=${2:-9}
shift $(($# < 2 ? $# : 2))
data=${BENCH_DATA:-$build/bench-data}
mkdir -p "$data"
program="$build/app/quiventa"
peer="$build/bench/quiventa_qtshow"
probe="$build/bench/quiventa_x11probe"
[[ -x "$probe" ]] || { echo "SKIP: quiventa_x11probe is not built (it needs libX11)"; exit 77; }
files=("$@")
if ((${#files[@]} == 0)); then
    [[ -f "$data/start-1mb.xbm" ]] || "$build/bench/quiventa_makeinput" "$data/start-1mb.xbm" 1120 1120
    [[ -f "$data/large.xbm" ]] || "$build/bench/quiventa_makeinput" "$data/large.xbm"
    files=("$data/start-1mb.xbm" "$data/large.xbm")
fi

rows=()
for file in "${files[@]}"; do
    mb=$(stat -c %s "$file" | awk '{ printf "%.0f MB", $1 / 1e6 }')
    how="scripts/with-xvfb.sh $probe versus $program $peer $file $rounds"
    how=${how//$top\//}
    rc=0
    out=$("$top/scripts/with-xvfb.sh" "$probe" versus "$program" "$peer" "$file" "$rounds" \
        2>"$data/startratio.err") || rc=$?
    [[ $rc -eq 77 ]] && { echo "$out" | grep SKIP || echo "SKIP: no X server"; exit 77; }
    ((rc == 0)) || { cat "$data/startratio.err"; echo "$out"; exit 1; }
    echo "$out" >"$data/startratio-$(basename "$file" .xbm).txt"
    # "start to image shown, median of N: program A ms, peer B ms, ratio R (...)"
    read -r ours peer_ms ratio < <(sed -n \
        's/^start to image shown, median of [0-9]*: program \([0-9.]*\) ms, peer \([0-9.]*\) ms, ratio \([0-9.]*\).*/\1 \2 \3/p' \
        <<<"$out") || { echo "no medians in the probe's output:"; echo "$out"; exit 1; }
    limit=$(stat -c %s "$file" | awk '{ print ($1 >= 8e6) ? "1.0" : "1.2" }')
    rows+=("quiventa FILE, $mb: start to picture / Qt|$how|$ours|$peer_ms|$ratio|$limit")
done

echo "quiventa FILE until its picture is on screen, against a minimal Qt program (quiventa_qtshow)," \
    "whole processes under Xvfb with openbox, medians of $rounds interleaved rounds (load average $(cut -d' ' -f1 /proc/loadavg)):"
printf '%-46s %12s %12s %8s %-7s %s\n' "" "ours (ms)" "peer (ms)" "ratio" "target" ""
failed=0
for row in "${rows[@]}"; do
    IFS='|' read -r what how ours peer_ms ratio limit <<<"$row"
    met=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l) ? "met" : "NOT MET" }')
    [[ $met == met ]] || failed=1
    printf '%-46s %12s %12s %8s %-7s %s\n' "$what" "$ours" "$peer_ms" "$ratio" "<= $limit" "$met"
    printf '    measured by: %s\n' "$how"
done
exit $failed
