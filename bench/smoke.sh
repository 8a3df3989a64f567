#!/usr/bin/env bash
# Runs every benchmark and benchmark program once on a tiny image, so that
# they keep building and working; it measures nothing.
# Usage: smoke.sh DIR [PROGRAM] (the folder that holds the built benchmark
# programs; the program itself, for the probe of its window under Xvfb).
set -euo pipefail
bin=$1
program=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen QUIVENTA_BENCH_SIDE=64

"$bin/quiventa_bench" --benchmark_min_time=0 --benchmark_out="$work/benchmarks.json" \
    --benchmark_out_format=json >"$work/bench.txt" 2>&1 || {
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
"$bin/quiventa_openpeak" "$work/small.xbm" >/dev/null

# The window probe: one start with the file and, where xclip and xdotool
# are there for the paste, one click, under a private Xvfb.
if [[ ! -x "$bin/quiventa_x11probe" || -z "$program" ]]; then
    echo "SKIP: quiventa_x11probe is not built (it needs libX11)"
else
    probe_run() {
        "$bin/quiventa_x11probe" open "$program" "$work/small.xbm" 1 || return
        if command -v xclip >/dev/null && command -v xdotool >/dev/null; then
            "$here/x11click.sh" "$program" "$bin/quiventa_x11probe" "$work/small.xbm" 1
            "$here/x11pastememory.sh" "$program" "$work/small.xbm" 0.5 >"$work/pastememory-13.txt"
        else
            echo "SKIP: the click needs xclip and xdotool (scripts/packages/bench.txt)"
        fi
    }
    export -f probe_run
    export bin program work here
    rc=0
    "$here/../scripts/with-xvfb.sh" bash -c probe_run >"$work/probe.txt" 2>&1 || rc=$?
    if [[ $rc -eq 77 ]]; then
        grep SKIP "$work/probe.txt" || echo "SKIP: the window probe"
    elif [[ $rc -ne 0 ]]; then
        cat "$work/probe.txt"
        exit 1
    else
        grep SKIP "$work/probe.txt" || true
    fi
fi
# quiventa FILE against the minimal Qt program (its own Xvfb), once, and
# the last table of bench/run.sh from what this run measured: the rows of
# the start and of the benchmarks that ran here must have their figures.
start_row=
if [[ -x "$bin/quiventa_x11probe" && -n "$program" ]]; then
    rc=0
    BENCH_DATA=$work "$here/startratio.sh" "$(dirname "$bin")" 1 "$work/small.xbm" \
        >"$work/startratio.txt" 2>&1 || rc=$?
    if [[ $rc -eq 77 ]]; then
        grep SKIP "$work/startratio.txt" || echo "SKIP: the start against Qt"
    elif grep -q "measured by: .*quiventa_x11probe versus" "$work/startratio.txt"; then
        start_row="quiventa FILE, 0 MB"
    else
        cat "$work/startratio.txt"
        exit 1
    fi
fi
cp "$work/benchmarks.json" "$work/gestures.json"
paste_row=
[[ -s "$work/pastememory-13.txt" ]] && paste_row="Window, 13 MB: resident"
"$here/targets.py" "$work" "$bin/quiventa_bench" >"$work/targets.txt" || true
for row in "Text1, 13 MB: slowest" "Text1, 212 MB: resident" "parseXbmText, 212 MB" \
    "Check..., 13 MB" "Check..., 212 MB" "Text1, one 50 MB line" \
    ${start_row:+"$start_row"} ${paste_row:+"$paste_row"}; do
    if ! grep -F "$row" "$work/targets.txt" | grep -qv "not measured here"; then
        echo "bench/targets.py gave no figure for \"$row\":"
        cat "$work/targets.txt"
        exit 1
    fi
done
echo "every benchmark and benchmark program ran"
