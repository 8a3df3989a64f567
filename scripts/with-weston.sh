#!/usr/bin/env bash
# Runs a command under a private, headless Wayland compositor (weston's
# headless back end with the pixman renderer, so that it renders and its
# screenshooter works), started here and stopped afterwards, with
# QT_QPA_PLATFORM=wayland. The compositor's folder (XDG_RUNTIME_DIR) is a
# fresh one of mode 0700, so that tests can run side by side.
#
#   with-weston.sh COMMAND...
#
# The headless back end has no seat: no window is ever activated there, as
# on a desktop that refuses a program the focus; and no input can be
# injected, so tests drive the program in-process and read the screen
# with weston-screenshooter (which weston's --debug allows).
#
# Without weston, weston-screenshooter or Qt's Wayland plugin it exits with
# 77, which CTest counts as skipped (scripts/packages/test.txt lists them).
set -euo pipefail
skip() {
  echo "SKIP: $1 (scripts/packages/test.txt; scripts/install-deps.sh test)"
  exit 77
}
for tool in weston weston-screenshooter; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
  skip "Qt's Wayland platform plugin (qt6-wayland) is missing"

runtime=$(mktemp -d)
chmod 0700 "$runtime"
cleanup() {
  [[ -n "${compositor:-}" ]] && kill "$compositor" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
socket=quiventa-test
# Unsets what would send the compositor or the command elsewhere.
unset DISPLAY WAYLAND_SOCKET
weston --backend=headless-backend.so --use-pixman --socket="$socket" \
  --width=1024 --height=768 --idle-time=0 --debug >"$runtime/weston.log" 2>&1 &
compositor=$!
# Up to a minute, for a loaded machine; a compositor that ends is a failure.
for _ in $(seq 600); do
  [[ -S "$runtime/$socket" ]] && break
  kill -0 "$compositor" 2>/dev/null || { cat "$runtime/weston.log"; exit 1; }
  sleep 0.1
done
[[ -S "$runtime/$socket" ]] || { echo "weston did not come up"; cat "$runtime/weston.log"; exit 1; }
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
status=0
"$@" || status=$?
exit $status
