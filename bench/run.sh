#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: Google Benchmark for the
# paths of a large paste (with Qt's XBM reader as the peer in the same run),
# netpbm's xbmtopbm beside Quiventa's decoder as whole processes on the same
# file, and the peak memory of a "Draw Image" click under /usr/bin/time.
# Ends with a table of the figures against their targets.
#
# Environment: REPS (repetitions of each benchmark, default 5), RUNS (whole
# process runs of each decoder, default 21).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
reps=${REPS:-5}
runs=${RUNS:-21}

"$top/scripts/install-deps.sh" build test bench
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quiventa_bench quiventa_decodefile quiventa_makeinput quiventa-check \
    quiventa_clickpeak >/dev/null
bin="$build/bench"
data="$build/bench-data"
mkdir -p "$data"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

"$bin/quiventa_makeinput" "$data/large.xbm"
text_bytes=$(stat -c %s "$data/large.xbm")
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)
echo "Machine: $(nproc) cores, ${cpu:-unknown CPU}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Input: 4096 x 4096 XBM text with CR LF, $text_bytes bytes"
echo

# ---------------------------------------------------------------- benchmarks
json="$data/benchmarks.json"
"$bin/quiventa_bench" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json 2>/dev/null | grep -v -E '_(mean|stddev|cv) '
echo

# A field of a benchmark's entry in the JSON output, as a plain number: the
# median of the repetitions, or the one run when there is only one.
field() {
    awk -v median="\"$1_median\"," -v single="\"$1\"," -v key="\"$2\":" '
        $1 == "\"name\":" { current = $2 }
        (current == median || current == single) && $1 == key {
            value = $2; sub(/,$/, "", value); found[current] = value
        }
        END { print (median in found) ? found[median] : found[single] }' "$json"
}

# --------------------------------------------- whole processes on one file
# Each round runs both programs once, one after the other, so that both see
# the same state of the machine; the medians are compared.
"$bin/quiventa_decodefile" "$data/large.xbm" | grep -qx "width 4096, 2097152 bytes"
xbmtopbm "$data/large.xbm" >"$data/large.pbm"
[[ $(stat -c %s "$data/large.pbm") -eq $((13 + 4096 * 512)) ]]
now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { printf '%d.%d ms' $(($1 / 1000)) $((($1 % 1000) / 100)); }
# Sets netpbm_us and decode_us, the medians in microseconds.
time_both() {
    local ours=() theirs=() t0 t1 t2
    for ((i = 0; i < runs; i++)); do
        t0=$(now)
        xbmtopbm "$data/large.xbm" >/dev/null
        t1=$(now)
        "$bin/quiventa_decodefile" "$data/large.xbm" >/dev/null
        t2=$(now)
        theirs+=($(((t1 - t0) / 1000)))
        ours+=($(((t2 - t1) / 1000)))
    done
    netpbm_us=$(median "${theirs[@]}")
    decode_us=$(median "${ours[@]}")
}
# With glibc's malloc asking for huge pages, the decoder's 4 MB result no
# longer costs a page fault per 4 kB page, which shows how much of the
# whole-process time the system's page faults take.
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 time_both
echo "Whole processes, median of $runs runs, malloc with huge pages: xbmtopbm $(ms "$netpbm_us")," \
    "quiventa_decodefile $(ms "$decode_us"), ratio $(awk -v a="$netpbm_us" -v b="$decode_us" 'BEGIN { printf "%.1f", a / b }')"
time_both
echo "Whole processes, median of $runs runs: xbmtopbm $(ms "$netpbm_us")," \
    "quiventa_decodefile $(ms "$decode_us")"

# ------------------------------------------------------- peak memory
peak_kb() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { print $2 + 0 }'
}
resting_kb=$(peak_kb "$bin/quiventa_clickpeak" 0)
clicking_kb=$(peak_kb "$bin/quiventa_clickpeak" 2)
echo "Peak resident size: $resting_kb kB holding the paste, $clicking_kb kB with two clicks"
"$bin/quiventa_clickpeak" 2 2>/dev/null | sed 's/^/  measured inside: /'
echo

# ------------------------------------------------------------ summary
summary() {
    awk -v bytes="$text_bytes" -v parse="$(field BM_ParseXbmText/large_4096x4096 bytes_per_second)" \
        -v qt="$(field BM_QtXbmReader/manual_time times_faster)" \
        -v netpbm="$netpbm_us" -v decode="$decode_us" \
        -v lines="$(field BM_DrawDigits/window_size lines_per_s)" \
        -v click="$(field BM_DrawImageClick real_time)" \
        -v resting="$resting_kb" -v clicking="$clicking_kb" \
        -v paste="$(field BM_PasteIntoText1 real_time)" \
        -v readback="$(field BM_TextWithCrLf/reused_storage real_time)" '
        function row(what, value, unit, target, met) {
            printf "%-44s %10.2f %-8s %-12s %s\n", what, value, unit, target, met ? "met" : "NOT MET"
        }
        BEGIN {
            printf "%-44s %19s %-12s\n", "Median of the run", "", "target"
            row("parseXbmText on the 13 MB text", parse / 1e9, "GB/s", ">= 1", parse >= 1e9)
            row("  times faster than Qt (same run)", qt, "x", ">= 45", qt >= 45)
            row("  times faster than xbmtopbm (processes)", netpbm / decode, "x", ">= 9", netpbm / decode >= 9)
            row("drawDigits onto the main window", lines / 1e6, "M runs/s", ">= 200", lines >= 200e6)
            row("\"Draw Image\" click on the 13 MB paste", click, "ms", "<= 100", click <= 100)
            factor = (clicking - resting) * 1024 / bytes
            row("peak memory of the click / text size", factor, "x", "<= 3", factor <= 3)
            row("pasting 13 MB into Text1", paste / 1000, "s", "<= 1", paste <= 1000)
            printf "%-44s %10.2f %-8s\n", "  reading it back for the reader", readback, "ms"
        }'
}
summary | tee "$data/summary.txt"

# ------------------------------------------ quiventa-check --render (own table)
# Its own interleaved runs against xbmtopbm on the 13 MB file and on a
# 212 MB one, with a table of its targets; kept apart from the table above.
echo
"$top/bench/checkrender.sh" "$build" "$runs" 5 | tee "$data/checkrender.txt" || true
