#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into the folders beside this script.

The seeds are kept in the repository; run this again only to change them.
Reader seeds are XBM texts as the text box hands them over (CR LF line
breaks) in the layouts that people paste, odd ones included. Gradient seeds
are raw records: width and height as doubles, three int32 components and a
flag byte (bit 0: top to bottom).
"""
import math
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
CRLF = "\r\n"


def xbm(width, data_lines, name="t", height=2, extra=()):
    lines = [f"#define {name}_width {width}", f"#define {name}_height {height}", *extra,
             f"static unsigned char {name}_bits[] = {{", *data_lines]
    return CRLF.join(lines)


def entries(values, per_line=12, fmt="0x{:02x}"):
    """Usual data lines: three spaces, entries with ", " between, "};" last."""
    items = [fmt.format(v) for v in values]
    lines = []
    for i in range(0, len(items), per_line):
        chunk = ", ".join(items[i:i + per_line])
        last = i + per_line >= len(items)
        lines.append("   " + chunk + (" };" if last else ","))
    return lines


reader = {
    "usual-layout.xbm": xbm(12, ["   0x01, 0x08,", "   0xab, 0x0f };"]) + CRLF,
    "upper-case-digits.xbm": xbm(16, entries([0x3C, 0xFF, 0x81, 0x42] * 4, fmt="0x{:02X}")),
    "hot-spots.xbm": CRLF.join(["#define t_width 8", "#define t_height 2", "#define t_x_hot 1",
                                "#define t_y_hot 1", "static char t_bits[] = {",
                                "0x01, 0x80};"]),
    "lone-line-feeds.xbm": "#define t_width 8\n#define t_height 1\n"
                           "static char t_bits[] = {\n0x01, 0x03 };\n",
    "lone-cr-meets-lf.xbm": xbm(8, ["0x01, 0x0\r", "\n2, 0x03 };"]),
    "capital-x-prefix.xbm": xbm(8, ["0XAB, 0X01 };"]),
    "tab-before-entry.xbm": xbm(8, ["\t0xAB, 0x01,", "\t0x02 };"]),
    "missing-commas.xbm": xbm(16, ["   0x01, 0x02", "   0x03, 0x04 };"]),
    "comma-before-brace.xbm": xbm(8, ["0x01, 0x02, };"]),
    "spaced-brace.xbm": xbm(8, ["0x01, 0x02 } ;"]),
    "sixteen-bit-entries.xbm": xbm(16, ["   0x12AB, 0xFFFF, 0x0001,", "   0x8000 };"]),
    "one-character-entries.xbm": xbm(8, ["0x5, 0xa, 0x0, G5, 5G };"]),
    "entries-on-declaration-line.xbm": CRLF.join(["#define t_width 8", "#define t_height 2",
                                                  "static char t_bits[] = { 0x01,",
                                                  "0x02 };"]),
    "number-after-width.xbm": xbm("16 /* 2 */", entries([0x01, 0x02, 0x04, 0x08])),
    "leading-zeros.xbm": xbm("0016", entries([0xAA, 0x55] * 4)),
    "no-width.xbm": CRLF.join(["#define t_width", "", "", "0x01, 0xF0 };"]),
    "huge-width.xbm": xbm("9" * 300, entries([0xFF, 0x00])),
    "three-lines.xbm": CRLF.join(["#define t_width 8", "#define t_height 1", "0x01, 0x02 };"]),
    "blank-lines.xbm": CRLF.join(["", "", "", "", " ", ","]),
    "non-ascii.xbm": xbm(8, ["0x01, \u00e9\u00e9, 0x\u00bd2 };"]),
    "many-rows.xbm": xbm(8, entries(range(256))),
}

gradient_sizes = [
    (455, 385, 1), (455, 410, 1), (100, 94.5, 1), (100, 157.5, 1), (100, 31.5, 1), (0, 0, 1),
    (6825, 5775, 1), (6141.4, 2453.7, 1), (455, 385, 0),
    # Beyond the 16-bit edges: a large window measured in twips.
    (45000, 36000, 1), (45000, 36000, 0), (600000, 1000000, 1),
    (-455, -385, 1), (-455, -385, 0), (1e300, 1e300, 1), (-1e300, -1e300, 0),
    (math.inf, math.inf, 1), (-math.inf, math.nan, 0), (math.nan, math.nan, 1),
    (2147483647.5, 68719476736.0, 1),
]
gradient = {}
for i, (w, h, down) in enumerate(gradient_sizes):
    colours = (0, 0, 255) if i % 3 else (10, 8, 255)
    gradient[f"size-{i:02d}.bin"] = struct.pack("<ddiiiB", w, h, *colours, down)
gradient["extreme-colours.bin"] = struct.pack("<ddiiiB", 455, 385, -2**31, 2**31 - 1, 3, 1)

# System information: the input is split by a data provider (choices taken
# from the end, texts from the front), so plain texts and a few byte
# patterns are enough to start from.
sysinfo = {
    "path-with-nul.bin": b"C:\\Windows\\msinfo32.exe\0" + bytes(24),
    "folder.bin": b"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo" + bytes([0, 1] * 12),
    "dword.bin": bytes([0x78, 0x56, 0x34, 0x12]) + bytes([1, 0, 0, 0] * 6),
    "long-value.bin": b"x" * 1100 + bytes([0] * 24),
    "empty.bin": b"",
}


# Whole files as quiventa-check reads them: the reader's texts, and the
# same written as files usually are (lone LF line ends), with a hot spot,
# black padding, a byte-order mark, Unicode line breaks and bytes that are
# not UTF-8, all of which the file's text must read as a paste would.
def lf_file(width, height, values, extra=()):
    lines = [f"#define f_width {width}", f"#define f_height {height}", *extra,
             "static unsigned char f_bits[] = {"]
    body = ", ".join(f"0x{v:02x}" for v in values)
    return ("\n".join(lines) + "\n   " + body + "};\n").encode()


check = {name: text.encode("utf-8") for name, text in reader.items()}
check.update({
    "lf-standard.xbm": lf_file(16, 2, [0x01, 0x80, 0xff, 0x00]),
    "lf-hot-spot.xbm": lf_file(8, 2, [0x01, 0x80], ("#define f_x_hot 1", "#define f_y_hot 0")),
    "lf-black-padding.xbm": lf_file(4, 2, [0xff, 0x0f]),
    "lf-short-rows.xbm": lf_file(16, 4, [0x01, 0x02, 0x03]),
    "bom-cr-only.xbm": b"\xef\xbb\xbf" + lf_file(8, 1, [0x81]).replace(b"\n", b"\r"),
    "unicode-breaks.xbm": "#define f_width 8\u2028#define f_height 1\u2029static char f[] = "
                          "{\ufdd0 0x01,\ufdd1 0x02 };".encode(),
    "invalid-utf8.xbm": lf_file(8, 2, [0x01, 0x02]).replace(b"0x02", b"0x\xc0\x802\xed\xa0"),
    "nul-bytes.xbm": lf_file(8, 2, [0x01, 0x02]).replace(b" 0x02", b"\x000x02\x00"),
})


def write(folder, seeds, binary=False):
    target = here / folder
    target.mkdir(exist_ok=True)
    for name, content in seeds.items():
        data = content if binary else content.encode("utf-8")
        (target / name).write_bytes(data)




def png(width, height, colour_type, rows, palette=None, trns=None, bit_depth=8):
    """A PNG file of unfiltered rows (bytes each), with PLTE and tRNS."""
    import zlib

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    head = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
    if palette:
        out += chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if trns:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows)))
    return out + chunk(b"IEND", b"")


# Pictures for the fix target (which also takes the check's seeds): PNG of
# grey, palette with transparency and RGBA, and each kind of PNM.
fix = {
    "grey.png": png(3, 2, 0, [bytes([0, 127, 128]), bytes([255, 10, 200])]),
    "palette-transparent.png": png(4, 1, 3, [bytes([0x1B])], palette=[(0, 0, 0), (255, 255, 255),
                                   (90, 0, 0), (0, 0, 0)], trns=bytes([255, 255, 255, 0]),
                                   bit_depth=2),
    "rgba.png": png(2, 2, 6, [bytes([0, 0, 0, 255, 0, 0, 0, 100]),
                              bytes([255, 0, 0, 255, 0, 255, 0, 255])]),
    "plain.pbm": b"P1\n# a comment\n5 2\n1 0 1 0 1\n0 1 0 1 0\n",
    "raw.pbm": b"P4\n9 2\n\xab\x00\x55\x80",
    "plain.pgm": b"P2\n3 1\n15\n0 7 8\n",
    "raw.pgm": b"P5\n2 1\n65535\n\x7f\xff\x80\x00",
    "plain.ppm": b"P3\n2 1\n255\n255 0 0 0 255 0\n",
    "raw.ppm": b"P6\n1 1\n255\n\x10\x20\x30",
}

# Text1's control: a byte for the layout (columns, rows a page), the number
# of pieces of the starting text and a byte for each (kPieces in
# textcontrolfuzzer.cpp), then steps: a command (0-39, TextCommand's order)
# or 40 + a gesture (type, paste, click, double-click, triple-click,
# extend, move the selection, undo, redo) with the bytes it takes.
K = 40
textcontrol = {
    "keys-over-clusters.bin": bytes([4, 6, 3, 2, 9, 11, 8, 14, 0, 0, 1, 2, 3, 14, 14, 35, 36,
                                     37, 38, 39, 31, 32, 4, 5, 27]),
    "typing-and-enter.bin": bytes([40, 0, K, 3, K, 2, K, 3, 34, K, 1, 31, 31, 32]),
    "mouse-gestures.bin": bytes([7, 8, 3, 2, 3, 8, 3, 2, 15, 1, K + 3, 20, 2, K + 4, K + 5, 200,
                                 9, K + 2, 10, 1, K + 3, 120, 3, K + 6, 250, 5, K + 7, K + 8]),
    "pastes.bin": bytes([13, 4, 0, 6, 7, 18, K + 1, 7, 6, 7, 8, 17, 18, 19, 10, 33, K + 1, 3, 9,
                         10, 12, 11, 10, 39]),
}

# The standard reading at Xlib's own rules (the check's files are seeds as
# well): "static short" data with and without padding, values that pass
# over bytes, long digit runs, a long line, a size without its #define.
standard = {
    "short-padded.xbm": b"#define s_width 8\n#define s_height 2\nstatic short s_bits[] = {\n"
                        b"   0x1234, 0x5678};\n",
    "short-unpadded.xbm": b"#define s_width 9\n#define s_height 1\nstatic short s_bits[] = {\n"
                          b"   0xabcd};\n",
    "passed-over-bytes.xbm": b"#define p_width 8\n#define p_height 3\n#define p_x_hot 2\n"
                             b"static char p_bits[] = {\n\r0x1g\xff2;\v3,\x004\t 0x80000000, }",
    "long-digit-run.xbm": b"#define d_width 8\n#define d_height 1\nstatic char d_bits[] = {\n"
                          b"0x123456789abcdef012345678,\n",
    "long-line.xbm": b"/*" + b"*" * 260 + b"*/\n" + lf_file(8, 1, [0x01]),
    "no-height.xbm": b"#define n_width 8\n#define n_heightx 1\nstatic char n_bits[] = {\n1,\n",
}

write("reader", reader)
write("gradient", gradient, binary=True)
write("sysinfo", sysinfo, binary=True)
write("check", check, binary=True)
write("fix", fix, binary=True)
write("textcontrol", textcontrol, binary=True)
write("standard", standard, binary=True)
# The folder also keeps inputs that the check target found (found-*.xbm),
# which this script does not make.
