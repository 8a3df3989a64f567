#!/usr/bin/env bash
# The window's resident size where the user is: starts PROGRAM, takes its
# resident size once it has gone idle with the empty box, lets xclip own
# the clipboard with FILE, clicks into Text1, presses Ctrl+V, waits until
# idle, clicks "Draw Image" and waits until the program has used no
# processor time for QUIET seconds (default 1.5: past the half second after
# which the program gives freed memory back). Prints the resident size
# after, above the empty program's, over the text's size. Run it under
# scripts/with-xvfb.sh.
# Usage: x11pastememory.sh PROGRAM FILE [QUIET]
set -euo pipefail
program=$1
file=$2
quiet=${3:-1.5}
. "$(dirname "$0")/x11session.sh"
start_program "$program"
rss_empty=$(rss_kb)
paste_file "$file"
rss_pasted=$(rss_kb)
ticks0=$(ticks)
t0=$(date +%s%N)
xdotool mousemove --window "$wid" 68 360 click 1 # Draw Image
while [[ $(ticks) == "$ticks0" ]]; do
    sleep 0.005
    (($(date +%s%N) - t0 > 1000000000)) && break
done
wait_idle "$t0" "$(awk -v s="$quiet" 'BEGIN { printf "%d", s * 1e9 }')"
rss_after=$(rss_kb)
hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
bytes=$(stat -c %s "$file")
awk -v empty="$rss_empty" -v pasted="$rss_pasted" -v after="$rss_after" -v hwm="$hwm" \
    -v bytes="$bytes" \
    'BEGIN { printf "X11 paste and Draw Image of %.1f MB: resident %.1f MB empty, +%.1f MB pasted," \
                    " +%.1f MB after Draw Image (%.2f x the text), peak +%.1f MB (%.2f x)\n",
             bytes / 1e6, empty / 1e3, (pasted - empty) * 1024 / 1e6,
             (after - empty) * 1024 / 1e6, (after - empty) * 1024 / bytes,
             (hwm - empty) * 1024 / 1e6, (hwm - empty) * 1024 / bytes }'
