#!/usr/bin/env bash
# The command line's targets as whole processes, with hyperfine's
# interleaved runs (medians), on a 3 KB 64 x 64 text, the 13 MB 4096 x 4096
# one and the 212 MB 16384 x 16384 one:
#   quiventa-check FILE            against quiventa_xlibread FILE (Xlib alone,
#                                  one thread), ratio <= 0.5 (<= 1.0 at 3 KB);
#                                  peak memory <= 1.3 x the file (13 and
#                                  212 MB)
#   quiventa-check --render OUT.png against quiventa_qtpng FILE OUT.png (Qt's
#                                  reader and QImage::save), ratio <= 1.0
# Prints a table with the command that measured each figure. Run by
# bench/run.sh, or alone: bench/cliratios.sh BUILD_DIR [RUNS [HUGE_RUNS]]
set -euo pipefail
build=$1
runs=${2:-11}
huge_runs=${3:-3}
data="$build/bench-data"
mkdir -p "$data"
check="$build/cli/quiventa-check"
xlib="$build/bench/quiventa_xlibread"
qtpng="$build/bench/quiventa_qtpng"
[[ -f "$data/small.xbm" ]] || "$build/bench/quiventa_makeinput" "$data/small.xbm" 64 64
[[ -f "$data/large.xbm" ]] || "$build/bench/quiventa_makeinput" "$data/large.xbm"
[[ -f "$data/huge.xbm" ]] || "$build/bench/quiventa_makeinput" "$data/huge.xbm" 16384 16384
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/packages/bench.txt)"; exit 1; }

# The medians in seconds of two commands, run interleaved by hyperfine.
medians() {
    local rounds=$1 json="$data/hyperfine.json"
    shift
    hyperfine -N --style none -w 1 -r "$rounds" --export-json "$json" "$@" >/dev/null 2>&1
    /usr/bin/python3 -c 'import json,sys; print(*[r["median"] for r in json.load(open(sys.argv[1]))["results"]])' "$json"
}
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
# Both programs' peak resident sizes, one run each: the line under a row
# that times them.
peaks() { echo "peak resident: quiventa-check $(peak_kb "${@:2}") kB, peer $(peak_kb $1) kB"; }

rows=()
# The fixed cost: the start of each process, a reading of a few bytes.
file="$data/small.xbm"
read -r peer ours < <(medians $((runs * 5)) "$xlib $file" "$check $file")
rows+=("$(printf '%s|%s|%.4f|%.4f|<= 1.0|%s' "check, 3 KB: quiventa-check / Xlib alone" \
    "hyperfine -N -r $((runs * 5)) '$xlib $file' '$check $file'" "$ours" "$peer" \
    "$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')")|$(peaks "$xlib $file" $check $file)")
for size in large huge; do
    file="$data/$size.xbm"
    rounds=$runs; [[ $size == huge ]] && rounds=$huge_runs
    bytes=$(stat -c %s "$file")
    mb=$(awk -v b="$bytes" 'BEGIN { printf "%.0f MB", b / 1e6 }')
    read -r peer ours < <(medians "$rounds" "$xlib $file" "$check $file")
    rows+=("$(printf '%s|%s|%.3f|%.3f|<= 0.5|%s' "check, $mb: quiventa-check / Xlib alone" \
        "hyperfine -N -r $rounds '$xlib $file' '$check $file'" "$ours" "$peer" \
        "$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')")|$(peaks "$xlib $file" $check $file)")
    kb=$(peak_kb "$check" "$file")
    rows+=("$(printf '%s|%s|%s|%s|<= 1.3|%s' "check, $mb: peak resident / file" \
        "/usr/bin/time -f %M $check $file" "$kb kB" "$bytes B" \
        "$(awk -v k="$kb" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }')")")
    read -r peer ours < <(medians "$rounds" "$qtpng $file $data/qt.png" \
        "$check --render $data/ours.png $file")
    rows+=("$(printf '%s|%s|%.3f|%.3f|<= 1.0|%s' "--render PNG, $mb: quiventa-check / Qt" \
        "hyperfine -N -r $rounds '$qtpng $file $data/qt.png' '$check --render $data/ours.png $file'" \
        "$ours" "$peer" "$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')")|$(
        peaks "$qtpng $file $data/qt.png" $check --render "$data/ours.png" "$file")")
done

echo "The command line against its peers, whole processes, medians (load average $(cut -d' ' -f1 /proc/loadavg)):"
printf '%-46s %12s %12s %8s %-7s %s\n' "" "ours (s)" "peer (s)" "ratio" "target" ""
failed=0
for row in "${rows[@]}"; do
    IFS='|' read -r what how ours peer target ratio memory <<<"$row"
    limit=${target#<= }
    met=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l) ? "met" : "NOT MET" }')
    [[ $met == met ]] || failed=1
    printf '%-46s %12s %12s %8s %-7s %s\n' "$what" "$ours" "$peer" "$ratio" "$target" "$met"
    printf '    measured by: %s\n' "$how"
    [[ -z $memory ]] || printf '    %s\n' "$memory"
done
exit $failed
