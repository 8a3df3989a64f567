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
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=
for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --name '^Quiventa$' 2>/dev/null | head -n1 || true)
    [[ -n "$wid" ]] && break
    sleep 0.1
done
[[ -n "$wid" ]] || { echo "the main window did not appear" >&2; exit 1; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
# Idle: no processor time for `quiet` nanoseconds after some was used.
wait_idle() {
    local start=$1 quiet=$2 before last now t
    before=$(ticks)
    last=$start
    while :; do
        sleep 0.01
        t=$(ticks)
        now=$(date +%s%N)
        if [[ $t != "$before" ]]; then
            before=$t
            last=$now
        fi
        ((now - last > quiet)) && break
        ((now - start > 30000000000)) && { echo "no idle within 30 s" >&2; exit 1; }
    done
    idle_at=$last
}
wait_idle "$(date +%s%N)" 1000000000 # start-up
xclip -selection clipboard -i "$file" >/dev/null 2>&1
xdotool mousemove --window "$wid" 228 284 click 1 # into Text1
wait_idle "$(date +%s%N)" 300000000
rss0=$(rss_kb)
ticks0=$(ticks)
t0=$(date +%s%N)
xdotool key --window "$wid" ctrl+v
# Wait until the paste has started using processor time, then until idle.
while [[ $(ticks) == "$ticks0" ]]; do
    sleep 0.005
    (($(date +%s%N) - t0 > 10000000000)) && { echo "the paste did not start" >&2; exit 1; }
done
wait_idle "$t0" 500000000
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
