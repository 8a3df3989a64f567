#!/usr/bin/env bash
# Makes the README's screenshots again: starts the program under a private
# X server (scripts/with-xvfb.sh), pastes docs/screenshots/sample.xbm into
# its text box through the clipboard, presses "Draw Image" and photographs
# the main window, then presses "About" and photographs the About window.
# Writes docs/screenshots/main-window.png and about-window.png in English,
# and main-window-de.png and about-window-de.png in German. In English it
# then pastes docs/screenshots/check-sample.xbm, chooses Check... and
# photographs the Check window with the mouse over the difference picture
# (check-window.png).
# Usage: scripts/screenshots.sh [BUILD_DIR]  (builds build-screenshots/ without one)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
shots="$top/docs/screenshots"
timeout_tenths=200 # 20 s for each thing waited for

# Reads a screen dump of `xwd -root` (a ZPixmap of 24 or 32 bits a pixel) and
# answers about a rectangle X Y W H of it:
#   pixel FILE X Y          the colour of one pixel, "R G B"
#   dark FILE X Y W H       how many of its pixels are dark
#   digest FILE X Y W H     a digest of its pixels, to tell when it stops changing
#   crop FILE X Y W H OUT   writes it as an RGB PNG
screen() {
    python3 - "$@" <<'EOF'
import hashlib, struct, sys, zlib

command, path = sys.argv[1], sys.argv[2]
x, y = int(sys.argv[3]), int(sys.argv[4])
w, h = (int(sys.argv[5]), int(sys.argv[6])) if len(sys.argv) > 6 else (1, 1)
data = open(path, "rb").read()
fields = struct.unpack(">25I", data[:100])  # the header is always big-endian
header_size, byte_order, bits_per_pixel, bytes_per_line = (
    fields[0], fields[7], fields[11], fields[12])
masks, colours, width, height = fields[14:17], fields[19], fields[4], fields[5]
if bits_per_pixel not in (24, 32) or x < 0 or y < 0 or x + w > width or y + h > height:
    sys.exit(f"cannot read {w}x{h}+{x}+{y} of a {width}x{height} dump at {bits_per_pixel} bits")
start = header_size + 12 * colours
step = bits_per_pixel // 8
order = "little" if byte_order == 0 else "big"
shifts = [(m & -m).bit_length() - 1 for m in masks]


def row(r):
    base = start + (y + r) * bytes_per_line + x * step
    raw = data[base:base + w * step]
    out = bytearray()
    for i in range(0, len(raw), step):
        p = int.from_bytes(raw[i:i + step], order)
        out += bytes((p & m) >> s for m, s in zip(masks, shifts))
    return bytes(out)


rows = [row(r) for r in range(h)]
if command == "pixel":
    print(*rows[0][:3])
elif command == "dark":
    print(sum(sum(px) < 200 for r in rows for px in zip(r[0::3], r[1::3], r[2::3])))
elif command == "digest":
    print(hashlib.sha256(b"".join(rows)).hexdigest())
elif command == "crop":
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows), 9))
           + chunk(b"IEND", b""))
    open(sys.argv[7], "wb").write(png)
EOF
}

# The part of the screen under X: drives the program whose path is $1.
if [[ "${1:-}" == --under-x ]]; then
    program=$2
    suffix=$3 # of the file names: "" in English, "-de" in German
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    dump="$tmp/screen.xwd"
    grab() { xwd -root -silent >"$dump"; }

    # Polls COMMAND... until it succeeds, at most the timeout; says WHAT it waited for.
    wait_for() {
        local what=$1
        shift
        for _ in $(seq $timeout_tenths); do
            "$@" && return 0
            sleep 0.1
        done
        echo "gave up waiting for $what" >&2
        exit 1
    }
    find_window() { # sets wid to the shown window captioned exactly $1
        wid=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [[ -n "$wid" ]]
    }
    # Client area and frame of window $wid, in screen pixels.
    measure() {
        local info extents
        info=$(xwininfo -id "$wid")
        cx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
        cy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
        cw=$(sed -n 's/.*Width: *//p' <<<"$info")
        ch=$(sed -n 's/.*Height: *//p' <<<"$info")
        extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
        read -r left right top bottom <<<"$extents"
        frame=($((cx - left)) $((cy - top)) $((cw + left + right)) $((ch + top + bottom)))
    }
    client_pixel_is() { # X Y "R G B", within the client area of the measured window
        grab && [[ "$(screen pixel "$dump" $((cx + $1)) $((cy + $2)))" == "$3" ]]
    }
    # The frame shows the same pixels in two grabs one after the other.
    frame_settled() {
        grab
        local before
        before=$(screen digest "$dump" "${frame[@]}")
        sleep 0.2
        grab
        [[ "$(screen digest "$dump" "${frame[@]}")" == "$before" ]]
    }
    click() { # X Y within the client area of window $wid
        xdotool mousemove --window "$wid" "$1" "$2" click 1
    }
    # The pointer away from both windows, so that no button shows it hovering.
    park_pointer() { xdotool mousemove 0 0; }
    blue=(0 0 255) # the first band of the gradient at the top of both windows

    "$program" &
    pid=$!
    wait_for "the main window" find_window Quiventa
    main=$wid
    measure
    wait_for "the main window's gradient" client_pixel_is 0 0 "${blue[*]}"

    # Paste the sample as a user would: into the clipboard, then Ctrl+V in Text1.
    # xclip stays behind to serve the clipboard until the X server ends.
    xclip -selection clipboard -i "$shots/sample.xbm" >/dev/null 2>&1
    click 228 284
    xdotool key --window "$wid" ctrl+v
    pasted() { grab && (($(screen dark "$dump" $((cx + 8)) $((cy + 232)) 441 105) > 500)); }
    wait_for "the pasted text in the text box" pasted

    click 68 360 # Draw Image
    park_pointer
    # The sample's border: black corners with a white pixel inside them.
    wait_for "the drawn image" client_pixel_is 0 0 "0 0 0"
    wait_for "the drawn image" client_pixel_is 1 1 "255 255 255"
    wait_for "the whole drawn image" client_pixel_is 159 95 "0 0 0"
    wait_for "a settled main window" frame_settled
    screen crop "$dump" "${frame[@]}" "$shots/main-window$suffix.png"

    click 324 360 # About
    park_pointer
    # "About Quiventa", or its translation.
    wait_for "the About window" find_window ".+ Quiventa"
    about=$wid
    measure
    wait_for "the About window's gradient" client_pixel_is 1 1 "${blue[*]}"
    wait_for "a settled About window" frame_settled
    screen crop "$dump" "${frame[@]}" "$shots/about-window$suffix.png"

    wmctrl -i -c "$about"
    if [[ -z "$suffix" ]]; then
        wid=$main
        # The main window at the screen's left, so that the Check window
        # beside it gets its full width.
        xdotool windowmove "$main" 0 "${frame[1]}"
        moved() { measure && ((frame[0] < 16)); }
        wait_for "the main window at the left" moved
        xclip -selection clipboard -i "$shots/check-sample.xbm" >/dev/null 2>&1
        click 228 284
        xdotool key --window "$wid" ctrl+a ctrl+v
        xdotool key --window "$wid" ctrl+shift+k
        wait_for "the Check window" find_window "Check of Text1"
        check=$wid
        measure
        # Over the difference picture (the right one of three), at Fit,
        # where the 0X entries of row 10 print otherwise.
        xdotool mousemove --window "$wid" $((cw * 2 / 3 + 70)) 135
        wait_for "a settled Check window" frame_settled
        screen crop "$dump" "${frame[@]}" "$shots/check-window.png"
        wmctrl -i -c "$check"
    fi
    wmctrl -i -c "$main"
    ended() { ! kill -0 "$pid" 2>/dev/null; }
    wait_for "the program to end" ended
    wait "$pid"
    echo "wrote $shots/main-window$suffix.png and $shots/about-window$suffix.png"
    exit 0
fi

"$top/scripts/install-deps.sh" build package
if [[ $# -ge 1 ]]; then
    build=$(cd "$1" && pwd)
else
    build="$top/build-screenshots"
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIVENTA_BUILD_TESTS=OFF \
        >/dev/null
    cmake --build "$build" --target quiventa
fi
[[ -x "$build/app/quiventa" ]] || { echo "no program at $build/app/quiventa" >&2; exit 1; }
mkdir -p "$shots"
# The program speaks the language of the locale: English with C.UTF-8,
# German with de_DE.UTF-8.
LANGUAGE= LC_ALL=C.UTF-8 LANG=C.UTF-8 \
    "$top/scripts/with-xvfb.sh" "$0" --under-x "$build/app/quiventa" ""
LANGUAGE=de LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
    "$top/scripts/with-xvfb.sh" "$0" --under-x "$build/app/quiventa" -de
