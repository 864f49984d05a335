#!/usr/bin/env bash
# Draws the game's application icon: a red "2" cube seen from above and the front, with the
# bevelled light top and darker front of the cubes on the board, on the dark blue of the
# game's background. One 512 px drawing scaled to the sizes desktops look for. Needs ImageMagick
# and fonts-noto-core.
#   tools/make_app_icon.sh [OUT_DIR]   (default packaging/icons)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-packaging/icons}
name=com.cubetoss.game
font=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
mkdir -p "$out"
master=$(mktemp --suffix=.png)
trap 'rm -f "$master"' EXIT

# The tile, the cube's top face (lighter), its front face, a highlight, then the number.
convert -size 512x512 xc:none \
  -fill '#1B2A3F' -draw 'roundrectangle 16,16 496,496 96,96' \
  -fill '#F06A7C' -draw 'polygon 140,112 372,112 420,176 92,176' \
  -fill '#E84A5F' -draw 'roundrectangle 92,168 420,440 30,30' \
  -fill '#C7384C' -draw 'rectangle 92,412 420,440' \
  -fill '#FFFFFF40' -draw 'roundrectangle 112,188 400,214 12,12' \
  -font "$font" -pointsize 250 -fill '#00000040' -gravity center -annotate +6+62 '2' \
  -fill '#FFFFFF' -annotate +0+56 '2' \
  "$master"

for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$out/${size}x${size}"
  convert "$master" -resize ${size}x${size} -strip "PNG32:$out/${size}x${size}/$name.png"
done
echo "wrote $name.png at 16 to 512 px in $out"
