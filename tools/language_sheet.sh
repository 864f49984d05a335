#!/usr/bin/env bash
# A sheet of screenshots for looking at the interface in every language: the HUD, the
# settings screen, the language list and the admin panel, one column per language.
#
#   tools/language_sheet.sh OUT.png [BUILD_DIR]
#
# Each picture is a headless script played on the window's scene (rendered offscreen), in a
# fresh data directory with "Language" stored. Needs ImageMagick (montage).
set -euo pipefail
out=${1:?usage: tools/language_sheet.sh OUT.png [BUILD_DIR]}
build=${2:-build}
game="$build/src/cube-toss"
[ -x "$game" ] || { echo "language_sheet: no $game; build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

admin=$(for _ in $(seq 10); do printf '{"cmd":"click","widget":"adminButton"}\n'; done)
declare -A steps=(
  [hud]=''
  [settings]='{"cmd":"click","widget":"settingsButton"}'
  [languages]=$'{"cmd":"click","widget":"settingsButton"}\n{"cmd":"click","widget":"selectLanguageButton"}'
  [admin]=$'{"cmd":"click","widget":"settingsButton"}\n'"$admin"$'\n{"cmd":"click","widget":"adminNoAdsButton"}'
)
order=(hud settings languages admin)
languages=(English Turkish Spanish Portuguese Korean Japanese)
tiles=()
for screen in "${order[@]}"; do
  for language in "${languages[@]}"; do
    script="$work/$screen-$language.jsonl"
    {
      printf '{"cmd":"set","pref":"Language","text":"%s"}\n' "$language"
      printf '{"cmd":"set","pref":"PlayerBestScore","text":"1234567"}\n'
      printf '{"cmd":"advance","seconds":6}\n'
      [ -n "${steps[$screen]}" ] && printf '%s\n' "${steps[$screen]}"
      printf '{"cmd":"advance","seconds":1}\n'
    } >"$script"
    SDL_VIDEODRIVER=offscreen "$game" --data-dir "$work/data-$screen-$language" --seed 7 \
      --script "$script" --screenshot "$work/$screen-$language.png" >/dev/null 2>"$work/log"
    tiles+=("$work/$screen-$language.png")
  done
done
montage "${tiles[@]}" -tile 6x -geometry 270x480+4+4 -background '#222' "$out"
echo "wrote $out"
