#!/usr/bin/env bash
# quiventa-check --fix OUT.xbm IN.png against the tools a user would
# otherwise threshold a picture into XBM with, as whole processes with
# hyperfine's interleaved runs (medians), on 8-bit grey PNG drawings of
# 4096 x 4096 and 16384 x 16384 pixels (bench/makepicture.py):
#   netpbm   pngtopnm IN.png | pgmtopbm -threshold | pbmtoxbm > OUT.xbm
#            time ratio <= 0.5; peak memory (the three processes' peaks
#            added, as they run at once) ratio < 1
#   Pillow   Image.open(IN).convert("L").convert("1", dither=NONE)
#            .save(OUT.xbm), time ratio <= 0.7
# Prints a table with the command that measured each figure; exits 1 when
# a target is not met. Run by bench/run.sh, or alone:
#
#   bench/picturefix.sh BUILD_DIR [RUNS [HUGE_RUNS]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
runs=${2:-11}
huge_runs=${3:-5}
data="$build/bench-data"
mkdir -p "$data"
check="$build/cli/quiventa-check"
python=/usr/bin/python3
for tool in hyperfine pngtopnm pgmtopbm pbmtoxbm; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/packages/bench.txt)"; exit 1; }
done
[[ -f "$data/picture-4096.png" ]] || "$python" "$top/bench/makepicture.py" "$data/picture-4096.png" 4096
[[ -f "$data/picture-16384.png" ]] || "$python" "$top/bench/makepicture.py" "$data/picture-16384.png" 16384
pillow="$data/pillowfix.py"
cat >"$pillow" <<'PY'
import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
Image.open(sys.argv[1]).convert("L").convert("1", dither=Image.Dither.NONE).save(sys.argv[2])
PY

# The medians in seconds of the commands, run interleaved by hyperfine.
medians() {
    local rounds=$1 json="$data/hyperfine.json"
    shift
    hyperfine -N --style none -w 1 -r "$rounds" --export-json "$json" "$@" >/dev/null 2>&1
    "$python" -c 'import json,sys; print(*[r["median"] for r in json.load(open(sys.argv[1]))["results"]])' "$json"
}
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
# The netpbm pipeline's peak: each process's peak, added.
netpbm_peak_kb() {
    local png=$1 out=$2
    /usr/bin/time -f %M -o "$data/peak.1" pngtopnm "$png" |
        /usr/bin/time -f %M -o "$data/peak.2" pgmtopbm -threshold |
        /usr/bin/time -f %M -o "$data/peak.3" pbmtoxbm >"$out"
    cat "$data"/peak.{1,2,3} | awk '{ s += $1 } END { print s }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Between the fields of a row: the commands hold "|".
us=$'\x1f'
rows=()
for side in 4096 16384; do
    png="$data/picture-$side.png"
    rounds=$runs; [[ $side == 16384 ]] && rounds=$huge_runs
    ours="$check --fix $data/ours.xbm $png"
    netpbm="sh -c 'pngtopnm $png | pgmtopbm -threshold | pbmtoxbm > $data/netpbm.xbm'"
    pil="$python $pillow $png $data/pillow.xbm"
    read -r t_ours t_netpbm t_pil < <(medians "$rounds" "$ours" "$netpbm" "$pil")
    read -r t_ours t_netpbm t_pil < <(printf '%.3f %.3f %.3f\n' "$t_ours" "$t_netpbm" "$t_pil")
    label="--fix PNG $side x $side"
    rows+=("$label: quiventa-check / netpbm${us}hyperfine -N -r $rounds \"$ours\" \"$netpbm\"${us}$t_ours${us}$t_netpbm${us}<= 0.5${us}$(ratio "$t_ours" "$t_netpbm")")
    rows+=("$label: quiventa-check / Pillow${us}hyperfine -N -r $rounds \"$ours\" \"$pil\"${us}$t_ours${us}$t_pil${us}<= 0.7${us}$(ratio "$t_ours" "$t_pil")")
    kb_ours=$(peak_kb $ours)
    kb_netpbm=$(netpbm_peak_kb "$png" "$data/netpbm.xbm")
    kb_pil=$(peak_kb $pil)
    rows+=("$label: peak resident / netpbm's${us}/usr/bin/time -f %M $ours; /usr/bin/time -f %M on each of netpbm's three, added${us}$kb_ours kB${us}$kb_netpbm kB${us}<= 0.99${us}$(ratio "$kb_ours" "$kb_netpbm")")
    rows+=("$label: peak resident / Pillow's${us}/usr/bin/time -f %M $ours; /usr/bin/time -f %M $pil${us}$kb_ours kB${us}$kb_pil kB${us}<= 1.0${us}$(ratio "$kb_ours" "$kb_pil")")
    # The same pixels as netpbm's (its text has another layout).
    cmp -s <("$check" --render - --type pbm "$data/ours.xbm" 2>/dev/null) \
        <(pngtopnm "$png" | pgmtopbm -threshold) || echo "NOTE: --fix and netpbm give other pixels for $png"
done

echo "--fix of a picture against its peers, whole processes, medians (load average $(cut -d' ' -f1 /proc/loadavg)):"
printf '%-50s %12s %12s %8s %-7s %s\n' "" "ours" "peer" "ratio" "target" ""
failed=0
for row in "${rows[@]}"; do
    IFS=$us read -r what how ours peer target ratio <<<"$row"
    limit=${target#<= }
    met=$(awk -v r="$ratio" -v l="$limit" 'BEGIN { print (r <= l) ? "met" : "NOT MET" }')
    [[ $met == met ]] || failed=1
    printf '%-50s %12s %12s %8s %-7s %s\n' "$what" "$ours" "$peer" "$ratio" "$target" "$met"
    printf '    measured by: %s\n' "${how//$top\//}"
done
exit $failed
