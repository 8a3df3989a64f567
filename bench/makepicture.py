#!/usr/bin/python3
"""The PNG pictures of bench/picturefix.sh: 8-bit grey, a rotated gradient
with ellipses and lines of every grey drawn over it (a drawing, as a logo
or a scan is, rather than noise), the same for the same SIDE every time.

    bench/makepicture.py OUT.png SIDE
"""
import random
import sys

from PIL import Image, ImageDraw

out, side = sys.argv[1], int(sys.argv[2])
Image.MAX_IMAGE_PIXELS = None
rng = random.Random(1)
picture = Image.linear_gradient("L").rotate(30).resize((side, side), Image.BILINEAR)
draw = ImageDraw.Draw(picture)
scale = side / 16384
for _ in range(max(50, int(3000 * scale * scale))):
    x, y = rng.randrange(side), rng.randrange(side)
    size = max(2, int(rng.randrange(20, 800) * scale))
    draw.ellipse((x, y, x + size, y + size * rng.random()), outline=rng.randrange(256),
                 width=rng.randrange(1, 12))
    draw.line((rng.randrange(side), rng.randrange(side), rng.randrange(side), rng.randrange(side)),
              fill=rng.randrange(256), width=rng.randrange(1, 6))
picture.save(out)
