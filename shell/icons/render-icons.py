#!/usr/bin/env python3
"""Renders the desktop's larger icon sizes from the scalable icon: writes
quiventa-SIZE.png beside this script for each size in SIZES from
quiventa.svg, with rsvg-convert (Debian package librsvg2-bin). Run it again
after a change to the SVG; with --check it only tells whether the PNGs
beside it still show what the SVG renders to (a channel may differ by a
little, as another build of the renderer may round differently), and that
their background is transparent. Exits 77 when rsvg-convert is missing.
The 32 pixel icon is drawn pixel by pixel instead, by make-icon.py."""
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (64, 128, 256)
TOLERANCE = 2  # largest difference allowed in one channel


def decode_png(data):
    """Width, height and rows of RGBA bytes of an 8-bit RGB or RGBA PNG
    without interlacing, the kind rsvg-convert writes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour}")
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        if step == 3:  # opaque: add the alpha channel
            line = bytearray(b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        rows.append(bytes(line))
    return width, height, rows


def render(svg, size, out):
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                    "--output", str(out), str(svg)], check=True)


def compare(name, kept, rendered, size):
    """The first problem with a kept PNG, or None."""
    width, height, rows = decode_png(kept)
    if (width, height) != (size, size):
        return f"{name} is {width} x {height}, not {size} x {size}"
    _, _, want = decode_png(rendered)
    for y in range(size):
        for x in range(size * 4):
            if abs(rows[y][x] - want[y][x]) > TOLERANCE:
                channel = "RGBA"[x % 4]
                return (f"{name} differs from the SVG's rendering at ({x // 4}, {y}), "
                        f"channel {channel}: {rows[y][x]}, rendered {want[y][x]}")
    for x, y in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
        if rows[y][x * 4 + 3] != 0:
            return f"{name}'s corner ({x}, {y}) is not transparent"
    return None


def main():
    folder = pathlib.Path(__file__).resolve().parent
    svg = folder / "quiventa.svg"
    if not shutil.which("rsvg-convert"):
        print("SKIP: rsvg-convert is not installed (Debian package librsvg2-bin)")
        return 77
    if sys.argv[1:] == ["--check"]:
        failed = 0
        with tempfile.TemporaryDirectory() as scratch:
            for size in SIZES:
                name = f"quiventa-{size}.png"
                out = pathlib.Path(scratch) / name
                render(svg, size, out)
                kept = folder / name
                problem = (compare(name, kept.read_bytes(), out.read_bytes(), size)
                           if kept.exists() else f"{name} is missing")
                if problem:
                    print(f"{problem}; run render-icons.py again", file=sys.stderr)
                    failed = 1
        return failed
    for size in SIZES:
        render(svg, size, folder / f"quiventa-{size}.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
