#!/usr/bin/env bash
# Runs a command under a private Xvfb server with openbox as a light window
# manager, both started here and stopped afterwards, so that tests of what
# only a real X server shows (exposure, activation) can run in parallel.
#
# Without Xvfb, openbox or xprop it exits with 77, which CTest counts as
# skipped (scripts/packages/test.txt lists them).
set -euo pipefail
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
# Waits of up to a minute: under a full parallel test run (the sanitizer
# build among them) both can be slow to come up.
for _ in $(seq 600); do
  [[ -s "$tmp/display" ]] && break
  sleep 0.1
done
[[ -s "$tmp/display" ]] || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!
# openbox owns the window-manager selection once it is ready.
ready=
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { ready=1; break; }
  sleep 0.1
done
[[ -n "$ready" ]] || { echo "openbox did not start"; cat "$tmp/openbox.log"; exit 1; }
export QT_QPA_PLATFORM=xcb
"$@"
