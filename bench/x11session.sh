# Helpers for timing the real program under X11, sourced by bench/x11paste.sh
# and bench/x11click.sh (run them under scripts/with-xvfb.sh).
#
# start_program PROGRAM [ARGS...]: starts it, sets pid and wid (its main
#   window), waits until it has gone idle after starting, and ends it when
#   the calling script exits.
# wait_idle START QUIET: waits until the program has used no processor time
#   for QUIET nanoseconds; sets idle_at to the last busy moment (10 ms
#   resolution, the kernel's tick).
# paste_file FILE: lets xclip own the clipboard with FILE, clicks into
#   Text1, presses Ctrl+V and waits until idle; sets paste_t0 (the key),
#   paste_rss0 (the resident size just before it) and idle_at.

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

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

start_program() {
    "$@" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    wid=
    for _ in $(seq 100); do
        wid=$(xdotool search --onlyvisible --name '^Quiventa$' 2>/dev/null | head -n1 || true)
        [[ -n "$wid" ]] && break
        sleep 0.1
    done
    [[ -n "$wid" ]] || { echo "the main window did not appear" >&2; exit 1; }
    wait_idle "$(date +%s%N)" 1000000000
}

paste_file() {
    local ticks0
    xclip -selection clipboard -i "$1" >/dev/null 2>&1
    xdotool mousemove --window "$wid" 228 284 click 1 # into Text1
    wait_idle "$(date +%s%N)" 300000000
    paste_rss0=$(rss_kb)
    ticks0=$(ticks)
    paste_t0=$(date +%s%N)
    xdotool key --window "$wid" ctrl+v
    # Wait until the paste has started using processor time, then until idle.
    # A small paste can be over within one clock tick and never show in the
    # counters: after a second the wait goes on to idle all the same (what
    # follows, such as the probe waiting for the image, finds a paste that
    # did not happen).
    while [[ $(ticks) == "$ticks0" ]]; do
        sleep 0.005
        (($(date +%s%N) - paste_t0 > 1000000000)) && break
    done
    wait_idle "$paste_t0" 500000000
}
