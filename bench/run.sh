#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: Google Benchmark for the
# paths of a large paste (with Qt's XBM reader as the peer in the same run),
# netpbm's xbmtopbm beside Quiventa's decoder as whole processes on the same
# file, the peak memory of a "Draw Image" click under /usr/bin/time, and a
# real Ctrl+V into Text1 under Xvfb (bench/x11paste.sh), and in the real
# window a "Draw Image" click and a start with the file (bench/x11probe.cpp).
# Then a table of the figures against their targets; every gesture in Text1
# after "Draw Image" under Xvfb; quiventa-check against xbmtopbm
# (bench/checkrender.sh), Xlib and Qt (bench/cliratios.sh); --fix of a PNG
# against netpbm and Pillow (bench/picturefix.sh); quiventa FILE
# against a minimal Qt program until the picture shows (bench/startratio.sh);
# and last, every speed target with its figure and the command that
# measured it (bench/targets.py).
#
# Environment: REPS (repetitions of each benchmark, default 5), RUNS (whole
# process runs of each decoder, default 21), SKIP_SLOW=1 (leaves out the
# parts on the 212 MB text and the Check window's benchmarks, whose targets
# then print "not measured here"), ROUNDS (how many times the measurements
# behind the table of targets are made, default 3; 1 for a single round).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
reps=${REPS:-5}
runs=${RUNS:-21}
skip_slow=${SKIP_SLOW:-0}

"$top/scripts/install-deps.sh" build test bench
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quiventa_bench quiventa_decodefile quiventa_makeinput quiventa-check \
    quiventa_clickpeak quiventa_x11probe quiventa quiventa_xlibread quiventa_qtpng quiventa_qtshow \
    >/dev/null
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
# The gestures in Text1 run on their own under Xvfb (below).
json="$data/benchmarks.json"
skipped='BM_GesturesAfterDrawImage|BM_CheckWindowBesideCli'
[[ $skip_slow == 1 ]] && skipped='BM_GesturesAfterDrawImage|Huge|CheckWindow|CheckKeeps'
rm -f "$data"/{benchmarks,gestures,checkwindow}.json \
    "$data"/{cliratios,startratio,checkrender,picturefix,pastememory-13,pastememory-212}.txt
"$bin/quiventa_bench" --benchmark_filter="-$skipped" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_out="$json" --benchmark_out_format=json \
    2>/dev/null | grep -v -E '_(mean|stddev|cv) '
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
inside=$("$bin/quiventa_clickpeak" 2 2>/dev/null)
sed 's/^/  measured inside: /' <<<"$inside"
# The first click's peak above the resting size, as a multiple of the
# text, measured inside the process (the difference of the two processes'
# peaks above is lost in the noise of setting up once the click is small).
click_peak_x=$(sed -n 's/^click 1: .*, \([0-9.]*\) x the text$/\1/p' <<<"$inside")
echo

# ------------------------------------------- a real paste under X11
x11_paste() { "$top/scripts/with-xvfb.sh" "$top/bench/x11paste.sh" "$build/app/quiventa" "$1" 2>/dev/null; }
x11_paste=$(x11_paste "$data/large.xbm")
echo "$x11_paste"
x11_paste_ms=$(sed -n 's/.*: \([0-9]*\) ms to idle.*/\1/p' <<<"$x11_paste")
yes '0x5a, ' | tr -d '\n' | head -c 50000000 >"$data/one-line.txt" || true
x11_line=$(x11_paste "$data/one-line.txt")
echo "$x11_line"
x11_line_ms=$(sed -n 's/.*: \([0-9]*\) ms to idle.*/\1/p' <<<"$x11_line")
x11_line_click=$(sed -n 's/.*About shown \([0-9]*\) ms after.*/\1/p' <<<"$x11_line")
echo

# ------------------ the window's resident size after a real paste and a click
# xclip owns the clipboard with the text, Ctrl+V into Text1, "Draw Image",
# then idle: the resident size above the empty program's, over the text's.
x11_memory() {
    "$top/scripts/with-xvfb.sh" "$top/bench/x11pastememory.sh" "$build/app/quiventa" "$1" 2>/dev/null
}
x11_memory "$data/large.xbm" | tee "$data/pastememory-13.txt" || true
if [[ $skip_slow != 1 ]]; then
    [[ -f "$data/huge.xbm" ]] || "$bin/quiventa_makeinput" "$data/huge.xbm" 16384 16384
    x11_memory "$data/huge.xbm" | tee "$data/pastememory-212.txt" || true
fi
echo

# ------------------------- a click and a start with the file, in the window
# Both read the window's pixels back (bench/x11probe.cpp) and end once the
# image's top-left part shows exactly: "Draw Image" after the X11 paste,
# from the button's release; and quiventa FILE from the program's start.
x11_click=$("$top/scripts/with-xvfb.sh" "$top/bench/x11click.sh" "$build/app/quiventa" \
    "$bin/quiventa_x11probe" "$data/large.xbm" 9 2>/dev/null) || true
echo "$x11_click" | tail -n 1
xvfb_click_ms=$(sed -n 's/^Draw Image click to image shown: median \([0-9.]*\) ms.*/\1/p' <<<"$x11_click")
x11_open=$("$top/scripts/with-xvfb.sh" "$bin/quiventa_x11probe" open "$build/app/quiventa" \
    "$data/large.xbm" 9 2>/dev/null) || true
sed -n 's/^start 1: /quiventa FILE, first start: /p' <<<"$x11_open"
echo "$x11_open" | tail -n 1
open_file_ms=$(sed -n 's/^program start to image shown: median \([0-9.]*\) ms.*/\1/p' <<<"$x11_open")
if [[ -n "$open_file_ms" ]]; then
    open_file_s=$(awk -v ms="$open_file_ms" 'BEGIN { print ms / 1000 }')
fi
echo

# ------------------------------------------ quiventa-check --render (own table)
# Its own interleaved runs against xbmtopbm on the 13 MB file and on a
# 212 MB one, with a table of its targets; the summary below repeats its
# two figures.
if [[ $skip_slow == 1 ]]; then
    echo "quiventa-check --render against xbmtopbm: left out (SKIP_SLOW=1)"
else
    "$top/bench/checkrender.sh" "$build" "$runs" 5 | tee "$data/checkrender.txt" || true
    check_vs_netpbm_x=$(sed -n 's/^  times faster than xbmtopbm, 13 MB *\([0-9.]*\) x .*/\1/p' \
        "$data/checkrender.txt")
    check_200mb_gbs=$(sed -n 's/^  speed on the 212 MB file *\([0-9.]*\) GB\/s .*/\1/p' \
        "$data/checkrender.txt")
fi
echo

# ------------------------------------------------------------ summary
# Figures that other parts of the work measure for the targets of the file
# open and the command line. A section that measures one sets its
# variable; until then its row says "not measured here".
xvfb_click_ms=${xvfb_click_ms:-}       # "Draw Image" click to idle under Xvfb
open_file_s=${open_file_s:-}           # quiventa FILE until the image shows
check_vs_netpbm_x=${check_vs_netpbm_x:-} # xbmtopbm / quiventa-check --render, 13 MB
check_200mb_gbs=${check_200mb_gbs:-}   # quiventa-check --render on 200 MB

# A row of the tables against a target: "<=" or ">=" limit; an empty value
# is a figure that this run did not measure.
awk_row='
function row(what, value, unit, cmp, limit) {
    if (value == "") {
        printf "%-50s %10s %-8s %-3s %-7s %s\n", what, "-", "", cmp, limit, "not measured here"
        return
    }
    met = cmp == "<=" ? value + 0 <= limit + 0 : value + 0 >= limit + 0
    printf "%-50s %10.2f %-8s %-3s %-7s %s\n", what, value, unit, cmp, limit, met ? "met" : "NOT MET"
}'

summary() {
    awk -v bytes="$text_bytes" \
        -v parse_ms="$(field BM_ParseXbmText/large_4096x4096 real_time)" \
        -v parse="$(field BM_ParseXbmText/large_4096x4096 bytes_per_second)" \
        -v memchr_ms="$(field BM_MemchrFloor real_time)" \
        -v huge_one="$(field BM_ParseHugeText/one_core:1/iterations:5 real_time)" \
        -v huge_many="$(field BM_ParseHugeText/one_core:0/iterations:5 real_time)" \
        -v huge_ratio="$(field BM_ParseHugeTextSideBySide/parts:0/iterations:10/manual_time times_faster)" \
        -v huge_side_one="$(field BM_ParseHugeTextSideBySide/parts:0/iterations:10/manual_time one_core_ms)" \
        -v huge_side="$(field BM_ParseHugeTextSideBySide/parts:0/iterations:10/manual_time real_time)" \
        -v large_ratio="$(field BM_ParseLargeTextSideBySide/parts:0/manual_time times_faster)" \
        -v parse_cold="$(field BM_ParseXbmTextFromMemory/iterations:10 real_time)" \
        -v memchr_cold="$(field BM_MemchrFloorFromMemory/iterations:10 real_time)" \
        -v qt="$(field BM_QtXbmReader/manual_time times_faster)" \
        -v qt_file="$(field BM_QtXbmReaderFromFile/manual_time times_faster)" \
        -v qt_file_ms="$(field BM_QtXbmReaderFromFile/manual_time real_time)" \
        -v qt_ms="$(field BM_QtXbmReader/manual_time real_time)" \
        -v netpbm="$netpbm_us" -v decode="$decode_us" \
        -v lines="$(field BM_DrawDigits/window_size lines_per_s)" \
        -v click="$(field BM_DrawImageClick real_time)" \
        -v own="$(field BM_DrawImageDecodeAndPaint real_time)" \
        -v click_peak="$click_peak_x" \
        -v paste="$(field BM_PasteIntoText1 real_time)" \
        -v paste_rss="$(field BM_PasteIntoText1 rss_x)" \
        -v x11_paste="${x11_paste_ms:-}" \
        -v x11_line="${x11_line_ms:-}" -v x11_line_click="${x11_line_click:-}" \
        -v setxbm="$(field BM_SetXbmText real_time)" \
        -v huge="$(field BM_PasteAndDrawHuge/iterations:1/repeats:1 real_time)" \
        -v huge_peak="$(field BM_PasteAndDrawHuge/iterations:1/repeats:1 peak_x)" \
        -v long_idle="$(field BM_PasteLongLine/iterations:3/repeats:1 real_time)" \
        -v long_click="$(field BM_PasteLongLine/iterations:3/repeats:1 click_ms)" \
        -v long_busy="$(field BM_PasteLongLine/iterations:3/repeats:1 busy_ms)" \
        -v readback="$(field BM_TextWithCrLf/reused_storage real_time)" \
        -v xvfb_click="$xvfb_click_ms" -v open_file="$open_file_s" \
        -v check_x="$check_vs_netpbm_x" -v check_gbs="$check_200mb_gbs" "$awk_row"'
        function info(what, value, unit) {
            if (value == "")
                printf "%-50s %10s %-8s\n", what, "-", "not measured here"
            else
                printf "%-50s %10.2f %-8s\n", what, value, unit
        }
        # Scales a figure that may be missing; divides two of them.
        function scaled(value, by) { return value == "" ? "" : value * by }
        function ratio(a, b) { return a == "" || b == "" || b + 0 == 0 ? "" : a / b }
        BEGIN {
            printf "%-50s %10s %-8s %-11s\n", "Median of the run, 13.3 MB 4096 x 4096 paste", "", "", "target"
            print "Speed where a user feels it"
            row("\"Draw Image\" click / parseXbmText (benchmark)", click / parse_ms, "x", "<=", 2)
            info("  the click: Text1 text shared, decode, paint", click, "ms")
            row("  decode and paint alone / parseXbmText", own / parse_ms, "x", "<=", 2)
            row("  the click in the real window under Xvfb", xvfb_click, "ms", "<=", 15)
            row("pasting into Text1 (clipboard, paste())", paste, "ms", "<=", 250)
            row("  resident growth / text size", paste_rss, "x", "<=", 3)
            row("  Ctrl+V under Xvfb from xclip, to idle", x11_paste, "ms", "<=", 250)
            info("  filling Text1 from a file (setXbmText)", setxbm, "ms")
            info("  a copy of the text (the click shares it instead)", readback, "ms")
            row("quiventa FILE until its image shows", open_file, "s", "<=", 0.4)
            row("parseXbmText / one memchr pass (both in cache)", parse_ms / memchr_ms, "x", "<=", 2)
            row("parseXbmText 212 MB: one core / default", huge_ratio, "x", ">=", 2)
            info("  default, several cores (BM_ParseHugeTextSideBySide)", huge_side, "ms")
            info("  one core, as before, interleaved with it", huge_side_one, "ms")
            info("  the two as separate benchmarks (BM_ParseHugeText)", ratio(huge_one, huge_many), "x")
            info("  13 MB, one core / several (stays on one core)", large_ratio, "x")
            info("  parseXbmText", parse_ms, "ms")
            info("  memchr over the same text", memchr_ms, "ms")
            info("  the same two from memory: parseXbmText", parse_cold, "ms")
            info("                            memchr", memchr_cold, "ms")
            info("                            ratio", parse_cold / memchr_cold, "x")
            row("xbmtopbm / quiventa-check --render (13 MB)", check_x, "x", ">=", 10)
            row("quiventa-check --render on 200 MB", check_gbs, "GB/s", ">=", 1)
            info("Quiventa / Qt QImage(path) from a file", qt_file, "x faster")
            info("  Qt from a file", qt_file_ms, "ms")
            info("Quiventa / Qt loadFromData from memory", qt, "x faster")
            info("  Qt loadFromData", qt_ms, "ms")
            print "Large and long pastes"
            row("pasting 200 MB and drawing it", scaled(huge, 0.001), "s", "<=", 4)
            row("  peak resident growth / text size", huge_peak, "x", "<=", 3)
            row("one 50 MB line pasted: to idle", scaled(long_idle, 0.001), "s", "<=", 2)
            row("  then a click on About answered in", long_click, "ms", "<=", 200)
            info("  processor time in the next second", long_busy, "ms")
            row("  the same under Xvfb: to idle", scaled(x11_line, 0.001), "s", "<=", 2)
            row("  then About shown after a click", x11_line_click, "ms", "<=", 200)
            print "Earlier targets"
            row("parseXbmText on the 13 MB text", parse / 1e9, "GB/s", ">=", 1)
            row("  times faster than Qt loadFromData", qt, "x", ">=", 45)
            row("  xbmtopbm / quiventa_decodefile (processes)", netpbm / decode, "x", ">=", 9)
            row("drawDigits onto the main window (image runs)", lines / 1e6, "M/s", ">=", 200)
            row("\"Draw Image\" click", click, "ms", "<=", 100)
            row("peak memory of the click / text size", click_peak, "x", "<=", 3)
        }'
}
summary | tee "$data/summary.txt"

# ---------------------------- every gesture in Text1 after "Draw Image" (X11)
# Under Xvfb, so that Ctrl+A offers the primary selection as on a desktop;
# one session each at 13 MB and 212 MB, every gesture timed to idle.
echo
gestures_json="$data/gestures.json"
gestures_filter=BM_GesturesAfterDrawImage
[[ $skip_slow == 1 ]] && gestures_filter=BM_GesturesAfterDrawImage/1/
gestures_cmd="QT_QPA_PLATFORM=xcb scripts/with-xvfb.sh build-bench/bench/quiventa_bench --benchmark_filter=$gestures_filter"
QT_QPA_PLATFORM=xcb "$top/scripts/with-xvfb.sh" "$bin/quiventa_bench" \
    --benchmark_filter="$gestures_filter" --benchmark_out="$gestures_json" \
    --benchmark_out_format=json >/dev/null 2>&1 || true
gesture() { json="$gestures_json" field "BM_GesturesAfterDrawImage/$1/iterations:1/repeats:1" "$2"; }
{
    echo "Text1 after \"Draw Image\", each gesture to idle; measured by: $gestures_cmd"
    for size in 1 4; do
        awk -v mb="$(gesture $size text_mb)" -v first="$(gesture $size first_key_ms)" \
            -v middle="$(gesture $size middle_key_ms)" \
            -v start="$(gesture $size start_key_ms)" -v all="$(gesture $size select_all_ms)" \
            -v del="$(gesture $size delete_all_ms)" -v undo="$(gesture $size undo_ms)" \
            -v worst="$(gesture $size max_ms)" -v rss="$(gesture $size rss_x)" \
            -v click="$(gesture $size click_ms)" "$awk_row"'
            BEGIN {
                printf "At %.0f MB (\"Draw Image\" click %.1f ms)\n", mb, click
                row("  first key after \"Draw Image\"", first, "ms", "<=", 16)
                row("  a key in the middle of the text", middle, "ms", "<=", 16)
                row("  a key at the start of the text", start, "ms", "<=", 16)
                row("  Ctrl+A (primary selection offered)", all, "ms", "<=", 16)
                row("  Delete of everything", del, "ms", "<=", 16)
                row("  Ctrl+Z", undo, "ms", "<=", 16)
                row("  slowest of them", worst, "ms", "<=", 16)
                row("  resident size above the empty program / text", rss, "x", "<=", 1.5)
            }'
    done
} | tee "$data/gestures.txt"

# ------------------------- Check... against the command line's check (own run)
# Each iteration runs quiventa-check on the text's file, then Check... in the
# window until its findings and pictures show (BM_CheckWindowBesideCli).
echo
if [[ $skip_slow == 1 ]]; then
    echo "Check... against quiventa-check: left out (SKIP_SLOW=1)"
else
    "$bin/quiventa_bench" --benchmark_filter=BM_CheckWindowBesideCli \
        --benchmark_out="$data/checkwindow.json" --benchmark_out_format=json 2>/dev/null |
        grep BM_ || true
fi

# ------------------------------------ the command line against its peers
# quiventa-check FILE against Xlib alone, --render OUT.png against Qt, with
# hyperfine (bench/cliratios.sh prints the command of each figure).
echo
if [[ $skip_slow == 1 ]]; then
    echo "quiventa-check against Xlib and Qt: left out (SKIP_SLOW=1)"
else
    "$top/bench/cliratios.sh" "$build" "$runs" 3 | tee "$data/cliratios.txt" || true
fi

# ---------------------------- --fix of a picture against netpbm and Pillow
# Whole processes with hyperfine on 4096 x 4096 and 16384 x 16384 PNG
# drawings (bench/picturefix.sh), time and peak memory.
echo
if [[ $skip_slow == 1 ]]; then
    echo "--fix of a picture against netpbm and Pillow: left out (SKIP_SLOW=1)"
else
    "$top/bench/picturefix.sh" "$build" "$runs" 5 | tee "$data/picturefix.txt" || true
fi

# ------------------------- quiventa FILE against a minimal Qt program (X11)
# Both whole processes in turns under Xvfb with openbox, until the window
# shows the picture (bench/startratio.sh, with bench/qtshow.cpp as the peer).
echo
"$top/bench/startratio.sh" "$build" "$runs" | tee "$data/startratio.txt" || true

# ------------------------------------------ the targets' further rounds
# A target is met only when it is met in every round at this load: the
# measurements behind the table of targets are made again, each round in
# a folder of its own, and the table says in how many rounds one missed.
target_round() {
    local dir=$1
    mkdir -p "$dir"
    rm -f "$dir"/*.json "$dir"/*.txt
    # The benchmarks whose figures the table of targets reads.
    local filter='BM_ParseHugeTextSideBySide|BM_RowKeysInLongLine'
    [[ $skip_slow == 1 ]] && filter='BM_RowKeysInLongLine'
    "$bin/quiventa_bench" --benchmark_filter="$filter" \
        --benchmark_out="$dir/benchmarks.json" --benchmark_out_format=json >/dev/null 2>&1 || true
    x11_memory "$data/large.xbm" >"$dir/pastememory-13.txt" || true
    QT_QPA_PLATFORM=xcb "$top/scripts/with-xvfb.sh" "$bin/quiventa_bench" \
        --benchmark_filter="$gestures_filter" --benchmark_out="$dir/gestures.json" \
        --benchmark_out_format=json >/dev/null 2>&1 || true
    if [[ $skip_slow != 1 ]]; then
        "$top/bench/cliratios.sh" "$build" "$runs" 3 >"$dir/cliratios.txt" 2>/dev/null || true
        "$top/bench/picturefix.sh" "$build" "$runs" 5 >"$dir/picturefix.txt" 2>/dev/null || true
        x11_memory "$data/huge.xbm" >"$dir/pastememory-212.txt" || true
        "$bin/quiventa_bench" --benchmark_filter=BM_CheckWindowBesideCli \
            --benchmark_out="$dir/checkwindow.json" --benchmark_out_format=json >/dev/null 2>&1 || true
    fi
    "$top/bench/startratio.sh" "$build" "$runs" >"$dir/startratio.txt" 2>/dev/null || true
}
rounds=("$data")
for ((round = 2; round <= ${ROUNDS:-3}; round++)); do
    echo
    echo "Round $round of the targets' measurements (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    target_round "$data/round-$round"
    rounds+=("$data/round-$round")
done

# ------------------------------------------------- every target, one table
echo
"$top/bench/targets.py" "${rounds[@]}" build-bench/bench/quiventa_bench | tee "$data/targets.txt" || true
