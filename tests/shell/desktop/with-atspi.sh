#!/usr/bin/env bash
# Runs a command as in a desktop session with assistive technology on: a
# private D-Bus session bus with AT-SPI's accessibility bus, under a private
# X server (scripts/with-xvfb.sh), with Qt's AT-SPI bridge switched on.
# Exits 77 (skipped) when a tool for it is missing.
# Usage: with-atspi.sh COMMAND [ARGS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
launcher=/usr/libexec/at-spi-bus-launcher

if [[ "${1:-}" == --inside ]]; then
    shift
    "$launcher" --launch-immediately >/dev/null 2>&1 &
    bus=$!
    trap 'kill "$bus" 2>/dev/null || true; wait "$bus" 2>/dev/null || true' EXIT
    status=0
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" || status=$?
    exit $status
fi

for tool in dbus-run-session "$launcher"; do
    command -v "$tool" >/dev/null ||
        { echo "SKIP: $tool is missing (Debian packages dbus-daemon, at-spi2-core)"; exit 77; }
done
exec dbus-run-session -- "$top/scripts/with-xvfb.sh" "$0" --inside "$@"
