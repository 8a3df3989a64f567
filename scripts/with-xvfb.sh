#!/usr/bin/env bash
# Runs a command under a private Xvfb server with openbox as a light window
# manager, both started here and stopped afterwards, so that tests of what
# only a real X server shows (exposure, activation) can run in parallel.
#
#   with-xvfb.sh [--no-window-manager] COMMAND...
#
# --no-window-manager leaves openbox out: nothing then activates a window
# unless the program itself asks, as with focus-stealing prevention.
#
# Without Xvfb, openbox or xprop it exits with 77, which CTest counts as
# skipped (scripts/packages/test.txt lists them).
set -euo pipefail
window_manager=true
if [[ "${1:-}" == --no-window-manager ]]; then
  window_manager=false
  shift
fi
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (scripts/packages/test.txt; scripts/install-deps.sh test)"; exit 77; }
done
tmp=$(mktemp -d)
cleanup() {
  [[ -n "${wm:-}" ]] && kill "$wm" 2>/dev/null || true
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# Starts Xvfb on a free display and openbox on it, and waits until openbox
# owns the window-manager selection. Waits of up to a minute: under a full
# parallel test run (the sanitizer build among it) both can be slow to come
# up. False when either gave up, so that a fresh pair can be tried.
start_server() {
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  for _ in $(seq 600); do
    [[ -s "$tmp/display" ]] && break
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.1
  done
  [[ -s "$tmp/display" ]] || return 1
  export DISPLAY=":$(head -n1 "$tmp/display")"
  [[ $window_manager == true ]] || return 0
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Now and then, with many servers starting side by side, openbox cannot
# reach a display that Xvfb has just announced; a new pair then starts.
wm= xvfb=
for attempt in 1 2 3; do
  start_server && break
  echo "attempt $attempt: the X server or openbox did not come up"
  cat "$tmp/xvfb.log" "$tmp/openbox.log" 2>/dev/null || true
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  wm= xvfb=
  [[ $attempt -eq 3 ]] && exit 1
done
export QT_QPA_PLATFORM=xcb
"$@"
