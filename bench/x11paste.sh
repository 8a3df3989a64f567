#!/usr/bin/env bash
# Times a real paste into Text1 under X11: starts PROGRAM, lets xclip own the
# clipboard with FILE, clicks into the text box, presses Ctrl+V and waits
# until the program has used no processor time for half a second. Prints
# the time from the key to the last busy moment (10 ms resolution), the
# growth of the resident size, the processor time used in the second after
# and how long a click on "About" then takes to show the About window. Run
# it under scripts/with-xvfb.sh.
# Usage: x11paste.sh PROGRAM FILE
set -euo pipefail
program=$1
file=$2
. "$(dirname "$0")/x11session.sh"
start_program "$program"
paste_file "$file"
t0=$paste_t0
rss0=$paste_rss0
rss1=$(rss_kb)
ticks1=$(ticks)
sleep 1
busy_ms=$((($(ticks) - ticks1) * 10))
t1=$(date +%s%N)
xdotool mousemove --window "$wid" 324 360 click 1 # About
until xdotool search --onlyvisible --name '^About Quiventa$' >/dev/null 2>&1; do
    (($(date +%s%N) - t1 > 10000000000)) && { echo "the About window did not open" >&2; exit 1; }
done
click_ms=$((($(date +%s%N) - t1) / 1000000))
bytes=$(stat -c %s "$file")
awk -v ms=$(((idle_at - t0) / 1000000)) -v kb=$((rss1 - rss0)) -v bytes="$bytes" \
    -v busy="$busy_ms" -v click="$click_ms" \
    'BEGIN { printf "X11 paste of %.1f MB: %d ms to idle, resident +%.1f MB (%.2f x the text);" \
                    " then %d ms of processor time in a second, About shown %d ms after a click\n",
             bytes / 1e6, ms, kb * 1024 / 1e6, kb * 1024 / bytes, busy, click }'
