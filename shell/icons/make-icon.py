#!/usr/bin/env python3
"""Draws the program icon: a black and white bitmap sheet on the blue
background, 32 x 32 pixels in the 16 colours of the classic palette.
Writes quiventa.xpm beside this script (the windows' icon), and the same
picture as quiventa-32.png for the desktop's icon theme: at this size a
picture drawn pixel by pixel stays crisp. The larger sizes are rendered
from the scalable quiventa.svg by render-icons.py. Run it again after a
change; with --check it only tells whether the files beside it still show
the picture as drawn here."""
import pathlib
import struct
import sys
import zlib

PALETTE = {  # the 16-colour palette, one character each
    "k": "#000000", "r": "#800000", "g": "#008000", "o": "#808000",
    "n": "#000080", "p": "#800080", "t": "#008080", "s": "#C0C0C0",
    "d": "#808080", "R": "#FF0000", "G": "#00FF00", "Y": "#FFFF00",
    "b": "#0000FF", "F": "#FF00FF", "A": "#00FFFF", "w": "#FFFFFF",
}

# The letter Q as an 8 x 10 bitmap, drawn twice as large on the sheet.
LETTER = [
    "..####..",
    ".##..##.",
    "##....##",
    "##....##",
    "##....##",
    "##.##.##",
    "##..####",
    ".##..##.",
    "..###.##",
    "......#.",
]


def draw():
    size = 32
    grid = [["b"] * size for _ in range(size)]
    for y in range(size):  # blue at the top, navy at the bottom, dithered between
        for x in range(size):
            if y >= 20 or (y >= 12 and (x + y) % (2 if y >= 16 else 3) == 0):
                grid[y][x] = "n"
    for y in range(4, 29):  # the sheet and its shadow
        for x in range(5, 27):
            grid[y][x] = "w"
        grid[y][27] = "d"
    for x in range(6, 28):
        grid[29][x] = "d"
    for y in range(4, 29):
        grid[y][5] = "s" if y % 2 else "w"
    for row, line in enumerate(LETTER):
        for col, ch in enumerate(line):
            if ch == "#":
                for dy in range(2):
                    for dx in range(2):
                        grid[6 + row * 2 + dy][8 + col * 2 + dx] = "k"
    for x in range(7, 25, 3):  # a red marker line under the letter, as a cursor row
        grid[27][x] = "R"
    return grid


# Sizes of the PNG renderings drawn here; each is a whole multiple of the
# drawing.
PNG_SIZES = (32,)


def xpm_text(grid):
    lines = ["/* XPM */", "static const char *quiventa_xpm[] = {",
             f'"32 32 {len(PALETTE)} 1",']
    lines += [f'"{k} c {v}",' for k, v in PALETTE.items()]
    lines += [f'"{"".join(row)}",' for row in grid]
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    return "\n".join(lines) + "\n"


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_rows(grid, size):
    """The image data before compression: 4-bit palette indices, two pixels
    a byte, each row led by filter type 0 (none)."""
    index = {key: i for i, key in enumerate(PALETTE)}
    scale = size // len(grid)
    rows = bytearray()
    for row in grid:
        pixels = [index[key] for key in row for _ in range(scale)]
        line = bytes([0]) + bytes(pixels[i] << 4 | pixels[i + 1]
                                  for i in range(0, size, 2))
        rows += line * scale
    return bytes(rows)


def png_header(size):
    # Width, height, bit depth 4, colour type 3 (palette), no interlace.
    return struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)


def png_bytes(grid, size):
    palette = b"".join(bytes.fromhex(v[1:]) for v in PALETTE.values())
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", png_header(size))
            + png_chunk(b"PLTE", palette)
            + png_chunk(b"IDAT", zlib.compress(png_rows(grid, size), 9))
            + png_chunk(b"IEND", b""))


def png_content(data):
    """Header, palette and uncompressed image data of a PNG file, so that
    two files compare equal whatever zlib chose for the compression."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    chunks, pos, idat = {}, 8, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
        pos += 12 + length
    try:
        return chunks.get(b"IHDR"), chunks.get(b"PLTE"), zlib.decompress(idat)
    except zlib.error:
        return None


def check(folder, grid):
    stale = []
    if (folder / "quiventa.xpm").read_text() != xpm_text(grid):
        stale.append("quiventa.xpm")
    for size in PNG_SIZES:
        name = f"quiventa-{size}.png"
        path = folder / name
        if not path.exists() or png_content(path.read_bytes()) != png_content(
                png_bytes(grid, size)):
            stale.append(name)
    for name in stale:
        print(f"{folder / name} does not show the picture that make-icon.py draws; "
              "run make-icon.py again", file=sys.stderr)
    return 1 if stale else 0


def main():
    grid = draw()
    folder = pathlib.Path(__file__).resolve().parent
    if sys.argv[1:] == ["--check"]:
        return check(folder, grid)
    (folder / "quiventa.xpm").write_text(xpm_text(grid))
    for size in PNG_SIZES:
        (folder / f"quiventa-{size}.png").write_bytes(png_bytes(grid, size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
