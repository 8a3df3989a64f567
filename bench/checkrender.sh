#!/usr/bin/env bash
# quiventa-check --render OUT.pbm FILE against netpbm's xbmtopbm FILE >
# OUT.pbm, both as whole processes, in one interleaved run on each of two
# files: the 13 MB 4096 x 4096 text and a 212 MB 16384 x 16384 one. Prints
# the medians and a table of the targets; run by bench/run.sh, or alone:
#
#   bench/checkrender.sh BUILD_DIR [RUNS [HUGE_RUNS]]
#
# BUILD_DIR holds a Release build with quiventa-check and
# quiventa_makeinput. Exits 1 when a target is not met.
set -euo pipefail
build=$1
runs=${2:-21}
huge_runs=${3:-5}
data="$build/bench-data"
mkdir -p "$data"
check="$build/cli/quiventa-check"
makeinput="$build/bench/quiventa_makeinput"

[[ -f "$data/large.xbm" ]] || "$makeinput" "$data/large.xbm"
[[ -f "$data/huge.xbm" ]] || "$makeinput" "$data/huge.xbm" 16384 16384

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Sets theirs_us and ours_us: the medians of `rounds` rounds, each running
# xbmtopbm and then quiventa-check once, so that both see the same state of
# the machine. The outputs must be the same file.
time_both() {
    local file=$1 rounds=$2 ours=() theirs=() t0 t1 t2
    xbmtopbm "$file" >"$data/theirs.pbm"
    "$check" --render "$data/ours.pbm" "$file"
    cmp -s "$data/theirs.pbm" "$data/ours.pbm" || { echo "PBM files differ for $file" >&2; exit 1; }
    for ((i = 0; i < rounds; i++)); do
        # The shell's own clock in microseconds: no process to start.
        t0=${EPOCHREALTIME/./}
        xbmtopbm "$file" >"$data/theirs.pbm"
        t1=${EPOCHREALTIME/./}
        "$check" --render "$data/ours.pbm" "$file"
        t2=${EPOCHREALTIME/./}
        theirs+=($((t1 - t0)))
        ours+=($((t2 - t1)))
    done
    theirs_us=$(median "${theirs[@]}")
    ours_us=$(median "${ours[@]}")
}

large_bytes=$(stat -c %s "$data/large.xbm")
huge_bytes=$(stat -c %s "$data/huge.xbm")
time_both "$data/large.xbm" "$runs"
large_theirs=$theirs_us large_ours=$ours_us
time_both "$data/huge.xbm" "$huge_runs"
huge_theirs=$theirs_us huge_ours=$ours_us

echo "quiventa-check --render OUT.pbm FILE against xbmtopbm FILE > OUT.pbm, whole processes:"
printf '  %-34s xbmtopbm %8.1f ms, quiventa-check %7.1f ms (median of %d)\n' \
    "$large_bytes bytes (4096 x 4096):" "$(awk -v v="$large_theirs" 'BEGIN { print v / 1000 }')" \
    "$(awk -v v="$large_ours" 'BEGIN { print v / 1000 }')" "$runs"
printf '  %-34s xbmtopbm %8.1f ms, quiventa-check %7.1f ms (median of %d)\n' \
    "$huge_bytes bytes (16384 x 16384):" "$(awk -v v="$huge_theirs" 'BEGIN { print v / 1000 }')" \
    "$(awk -v v="$huge_ours" 'BEGIN { print v / 1000 }')" "$huge_runs"
echo
awk -v lt="$large_theirs" -v lo="$large_ours" -v ht="$huge_theirs" -v ho="$huge_ours" \
    -v hb="$huge_bytes" '
    function row(what, value, unit, target, met) {
        printf "%-44s %10.2f %-8s %-12s %s\n", what, value, unit, target, met ? "met" : "NOT MET"
        if (!met) failed = 1
    }
    BEGIN {
        printf "%-44s %19s %-12s\n", "quiventa-check --render (processes)", "", "target"
        row("  times faster than xbmtopbm, 13 MB", lt / lo, "x", ">= 10", lt / lo >= 10)
        row("  speed on the 212 MB file", hb / ho / 1000, "GB/s", ">= 1", hb / ho / 1000 >= 1)
        row("  times faster than xbmtopbm, 212 MB", ht / ho, "x", "(shown)", 1)
        exit failed
    }'
