#!/usr/bin/env bash
# Draws the game's pictures from our own shapes: the two buff cubes (the buttons and the
# milestone prizes) -- a color cube of four coloured quarters and a bomb with its fuse -- and the
# white ring of the rescue countdown (tinted and filled by the game). Needs ImageMagick.
#   tools/make_buff_icons.sh [OUT_DIR]   (default assets/sprites)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-assets/sprites}
mkdir -p "$out"
size=256

# Color cube: a rounded white tile holding four colour quarters, slightly turned like a cube.
convert -size ${size}x${size} xc:none \
  -fill '#FFFFFF' -draw 'roundrectangle 16,16 240,240 40,40' \
  -fill '#E8474F' -draw 'roundrectangle 30,30 124,124 22,22' \
  -fill '#F5B021' -draw 'roundrectangle 132,30 226,124 22,22' \
  -fill '#3F8CF0' -draw 'roundrectangle 30,132 124,226 22,22' \
  -fill '#49C46B' -draw 'roundrectangle 132,132 226,226 22,22' \
  -fill '#FFFFFF80' -draw 'roundrectangle 40,38 110,56 9,9' \
  "$out/prize_color.png"

# Bomb: a dark round body with a highlight, a cap, a curled fuse and its spark.
convert -size ${size}x${size} xc:none \
  -fill '#2A2D3A' -draw 'circle 122,146 122,40' \
  -fill '#4A4F63' -draw 'circle 92,116 92,96' \
  -fill '#3A3E4E' -draw 'roundrectangle 100,38 148,70 8,8' \
  -fill none -stroke '#C9A46A' -strokewidth 10 -draw 'bezier 124,40 134,12 170,14 180,34' \
  -stroke none -fill '#FFD54A' -draw 'circle 186,36 186,16' \
  -fill '#FF7A2F' -draw 'circle 186,36 186,26' \
  "$out/prize_bomb.png"
# Ring: white, 40 px thick, smooth edges; the countdown tints it and empties it clockwise.
convert -size ${size}x${size} xc:none -fill none -stroke '#FFFFFF' -strokewidth 36 \
  -draw 'circle 128,128 128,26' "$out/ring.png"
echo "wrote $out/prize_color.png $out/prize_bomb.png $out/ring.png"
