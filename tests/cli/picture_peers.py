"""quiventa-check --fix OUT.xbm IN.png|IN.pgm|IN.ppm against the standard
tools that threshold a picture the same way, pixel for pixel:

- netpbm's `pngtopnm | pgmtopbm -threshold` (no gamma applied, 16-bit
  samples kept) for grey PNG files of 8 and 16 bits, with and without a
  gAMA chunk, interlaced, and a palette of greys; `pgmtopbm -threshold`
  for raw and plain PGM files of maxval 255 and 65535;
- Pillow's luma (ITU-R 601-2, `convert("L")`) below 128 for RGB files of 8
  bits, leaving out the pixels whose luma lies within 0.01 of the
  threshold, which the two round differently.

Exits 77 (skipped) when Pillow or netpbm is missing.

Usage: picture_peers.py QUIVENTA_CHECK WORK_FOLDER
"""
import os
import random
import shutil
import struct
import subprocess
import sys

check, work = sys.argv[1:3]
try:
    from PIL import Image, PngImagePlugin
except ImportError:
    print("skipped: Pillow (python3-pil) is missing")
    sys.exit(77)
for tool in ("pngtopnm", "pgmtopbm"):
    if not shutil.which(tool):
        print(f"skipped: {tool} (netpbm) is missing")
        sys.exit(77)
os.makedirs(work, exist_ok=True)
rng = random.Random(11)
W, H = 97, 61


def xbm_pixels(path):
    """The black pixels of an XBM text, as a list of W x H booleans."""
    text = open(path).read()
    entries = [int(v, 16) for v in text[text.index("{") + 1:text.index("}")].replace(",", " ").split()]
    row_bytes = (W + 7) // 8
    assert len(entries) == row_bytes * H, path
    return [bool(entries[y * row_bytes + x // 8] >> (x % 8) & 1) for y in range(H) for x in range(W)]


def pbm_pixels(data):
    """The black pixels of a raw PBM (P4) file."""
    fields, at = [], 0
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields == [b"P4", str(W).encode(), str(H).encode()], fields
    bits = data[at + 1:]
    row_bytes = (W + 7) // 8
    return [bool(bits[y * row_bytes + x // 8] >> (7 - x % 8) & 1) for y in range(H) for x in range(W)]


def ours(path):
    out = path + ".xbm"
    subprocess.run([check, "--fix", out, path], check=True)
    return xbm_pixels(out)


def netpbm(command):
    return pbm_pixels(subprocess.run(command, shell=True, check=True, capture_output=True).stdout)


def linear():
    info = PngImagePlugin.PngInfo()
    info.add(b"gAMA", struct.pack(">I", 100000))
    return info


failures = 0


def compare(name, mine, theirs, skip=()):
    global failures
    differ = [i for i, (a, b) in enumerate(zip(mine, theirs)) if a != b and i not in skip]
    if differ:
        print(f"{name}: {len(differ)} pixels differ, the first at {differ[0] % W}, {differ[0] // W}")
        failures += 1


grey8 = Image.new("L", (W, H))
grey8.putdata([rng.randrange(256) for _ in range(W * H)])
grey16 = Image.new("I;16", (W, H))
grey16.putdata([rng.randrange(65536) for _ in range(W * H)])
pngs = {
    "grey8.png": lambda p: grey8.save(p),
    "grey8-gamma1.png": lambda p: grey8.save(p, pnginfo=linear()),
    "grey16.png": lambda p: grey16.save(p),
    "grey16-gamma1.png": lambda p: grey16.save(p, pnginfo=linear()),
    "grey8-palette.png": lambda p: grey8.convert("P", palette=Image.ADAPTIVE, colors=256).save(p),
}
for name, save in pngs.items():
    path = os.path.join(work, name)
    save(path)
    compare(name, ours(path), netpbm(f"pngtopnm '{path}' | pgmtopbm -threshold"))
# Interlaced: netpbm's pnmtopng writes Adam7.
path = os.path.join(work, "grey16-interlaced.png")
subprocess.run(f"pngtopnm '{os.path.join(work, 'grey16.png')}' | pnmtopng -interlace > '{path}'",
               shell=True, check=True)
compare("grey16-interlaced.png", ours(path), netpbm(f"pngtopnm '{path}' | pgmtopbm -threshold"))

for maxval in (255, 65535):
    samples = [rng.randrange(maxval + 1) for _ in range(W * H)]
    for kind in ("P2", "P5"):
        path = os.path.join(work, f"grey-{maxval}-{kind}.pgm")
        with open(path, "wb") as f:
            f.write(f"{kind}\n{W} {H}\n{maxval}\n".encode())
            if kind == "P2":
                f.write(" ".join(map(str, samples)).encode() + b"\n")
            else:
                f.write(b"".join(struct.pack(">H" if maxval > 255 else "B", v) for v in samples))
        compare(os.path.basename(path), ours(path), netpbm(f"pgmtopbm -threshold '{path}'"))

rgb = Image.new("RGB", (W, H))
rgb.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(W * H)])
for name, save in {"rgb8.png": lambda p: rgb.save(p), "rgb8.ppm": lambda p: rgb.save(p)}.items():
    path = os.path.join(work, name)
    save(path)
    luma = [(299 * r + 587 * g + 114 * b) / 1000 for r, g, b in rgb.getdata()]
    near = {i for i, v in enumerate(luma) if abs(v - 127.5) < 0.01}
    pillow = [v < 128 for v in rgb.convert("L").getdata()]
    compare(name, ours(path), pillow, near)

print("pictures thresholded as netpbm and Pillow do" if failures == 0 else f"{failures} failures")
sys.exit(1 if failures else 0)
