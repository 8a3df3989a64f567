#!/usr/bin/env bash
# Times "Draw Image" in the real window under X11: starts PROGRAM, pastes
# FILE into Text1 as bench/x11paste.sh does (xclip, Ctrl+V, to idle), then
# clicks "Draw Image" CLICKS times (default 9) through quiventa_x11probe,
# which prints each click's time from the button's release until FILE's
# image shows in the window, and their median. Run it under
# scripts/with-xvfb.sh.
# Usage: x11click.sh PROGRAM PROBE FILE [CLICKS]
set -euo pipefail
program=$1
probe=$2
file=$3
clicks=${4:-9}
. "$(dirname "$0")/x11session.sh"
start_program "$program"
paste_file "$file"
# The client window that xdotool found is the one whose pixels are read.
"$probe" click "$wid" "$file" "$clicks"
