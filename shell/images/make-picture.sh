#!/usr/bin/env bash
# Renders the About window's picture, picture.jpg (150 x 102 pixels): a
# printer with a page on it that carries a small black-and-white bitmap,
# over a blue gradient. Needs ImageMagick's convert; run it again after a
# change and commit the result, the build only reads the JPEG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The bitmap on the page, '#' black and '.' white, 3 picture pixels a bit.
bitmap=(
    "..############.."
    ".#............#."
    "#..##......##..#"
    "#..##......##..#"
    "#..............#"
    "#......##......#"
    "#..#........#..#"
    "#...#......#...#"
    ".#...######...#."
    "..############.."
)
cell=3
page_left=51
page_top=9

bits=()
for row in "${!bitmap[@]}"; do
    line=${bitmap[$row]}
    for ((col = 0; col < ${#line}; col++)); do
        [[ ${line:col:1} == "#" ]] || continue
        x=$((page_left + 3 + col * cell))
        y=$((page_top + 4 + row * cell))
        bits+=(-draw "rectangle $x,$y $((x + cell - 1)),$((y + cell - 1))")
    done
done

convert -size 150x102 gradient:'#5b8ff0-#0a1a6a' \
    -stroke none \
    -fill '#00000055' -draw "roundrectangle 22,60 134,96 6,6" \
    -fill '#d9dde3' -draw "roundrectangle 18,56 130,92 6,6" \
    -fill '#aab0ba' -draw "rectangle 18,78 130,92" \
    -fill '#2b2f36' -draw "rectangle 40,60 108,64" \
    -fill '#ffffff' -stroke '#7f8793' -strokewidth 1 \
    -draw "rectangle $page_left,$page_top $((page_left + 53)),62" \
    -stroke none -fill '#000000' "${bits[@]}" \
    -fill '#3ccf4e' -draw "circle 118,85 120,85" \
    -fill '#7f8793' -draw "rectangle 30,84 70,86" \
    -strip -quality 92 -sampling-factor 1x1 \
    "$here/picture.jpg"
