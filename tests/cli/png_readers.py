"""quiventa-check --render OUT.png against the PNG readers that users open
it with: libpng's pngcheck finds no fault, and Pillow, ImageMagick and Qt
read the same pixels, with the unpainted ones transparent and the painted
ones as the PBM rendering of the same file shows them. Exits 77 (skipped)
when a reader is missing.

Usage: png_readers.py QUIVENTA_CHECK QTREADPNG WORK_FOLDER
"""
import os
import random
import shutil
import subprocess
import sys

check, qtread, work = sys.argv[1:4]
try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow (python3-pil) is missing")
    sys.exit(77)
for tool in ("pngcheck", "convert"):
    if not shutil.which(tool):
        print(f"skipped: {tool} is missing")
        sys.exit(77)
os.makedirs(work, exist_ok=True)


def xbm(width, height, count, rng):
    entries = [f"0x{rng.randrange(256):02x}" for _ in range(count)]
    lines = [", ".join(entries[i:i + 12]) for i in range(0, len(entries), 12)]
    return (f"#define t_width {width}\r\n#define t_height {height}\r\n"
            "static unsigned char t_bits[] = {\r\n   " + ",\r\n   ".join(lines) + " };\r\n")


def normalized(rgba):
    """RGBA bytes with the colour of fully transparent pixels dropped."""
    out = bytearray(rgba)
    for i in range(0, len(out), 4):
        if out[i + 3] == 0:
            out[i:i + 3] = b"\0\0\0"
    return bytes(out)


rng = random.Random(7)
cases = {
    # A last row filled only in part: the rest of it is unpainted.
    "partial": xbm(20, 3, 7, rng),
    # Rows whose width is no multiple of 8 or of 4 pixels a PNG byte.
    "odd": xbm(13, 5, 10, rng),
    "square": xbm(256, 256, 256 * 32, rng),
}
failures = 0
for name, text in cases.items():
    source = os.path.join(work, name + ".xbm")
    png = os.path.join(work, name + ".png")
    pbm = os.path.join(work, name + ".pbm")
    with open(source, "w", newline="") as f:
        f.write(text)
    subprocess.run([check, "--render", png, source], check=True)
    subprocess.run([check, "--render", pbm, source], check=True)
    if subprocess.run(["pngcheck", "-q", png]).returncode != 0:
        print(f"{name}: pngcheck finds a fault")
        failures += 1
    pillow = Image.open(png).convert("RGBA")
    width, height = pillow.size
    readings = {"Pillow": normalized(pillow.tobytes())}
    magick = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], check=True,
                            capture_output=True).stdout
    readings["ImageMagick"] = normalized(magick)
    qt = subprocess.run([qtread, png], check=True, capture_output=True).stdout
    header, _, pixels = qt.partition(b"\n")
    if header.split() != [str(width).encode(), str(height).encode()]:
        print(f"{name}: Qt reads {header!r}, Pillow {width} x {height}")
        failures += 1
    readings["Qt"] = normalized(pixels)
    for reader, pixels in readings.items():
        if pixels != readings["Pillow"]:
            print(f"{name}: {reader} reads other pixels than Pillow")
            failures += 1
    # The PBM's pixels where the PNG is opaque; some transparent where rows
    # are not filled.
    with Image.open(pbm) as plain:
        plain = plain.convert("L")
        if plain.size != (width, height):
            print(f"{name}: the PBM is {plain.size}, the PNG {width} x {height}")
            failures += 1
            continue
        rgba = readings["Pillow"]
        transparent = 0
        for y in range(height):
            for x in range(width):
                r, g, b, a = rgba[4 * (y * width + x):4 * (y * width + x) + 4]
                if a == 0:
                    transparent += 1
                    continue
                expected = plain.getpixel((x, y))
                if a != 255 or (r, g, b) != (expected,) * 3:
                    print(f"{name}: pixel {x},{y} is {(r, g, b, a)}, the PBM's {expected}")
                    failures += 1
                    break
        if name == "partial" and transparent == 0:
            print(f"{name}: no pixel is transparent")
            failures += 1
print("PNG files read alike by pngcheck, Pillow, ImageMagick and Qt" if failures == 0
      else f"{failures} failures")
sys.exit(1 if failures else 0)
