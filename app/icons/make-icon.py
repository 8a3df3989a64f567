#!/usr/bin/env python3
"""Draws the program icon: a black and white bitmap sheet on the blue
background, 32 x 32 pixels in the 16 colours of the classic palette.
Writes quiventa.xpm beside this script; run it again after a change."""
import pathlib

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


def main():
    grid = draw()
    lines = ["/* XPM */", "static const char *quiventa_xpm[] = {",
             f'"32 32 {len(PALETTE)} 1",']
    lines += [f'"{k} c {v}",' for k, v in PALETTE.items()]
    lines += [f'"{"".join(row)}",' for row in grid]
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    out = pathlib.Path(__file__).with_name("quiventa.xpm")
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
