#!/usr/bin/env bash
# A sheet of screenshots for looking at the interface in every language, one column per
# language: the HUD, the settings screen, the language list and the admin panel, and with
# SCREENS=more the alternate HUD, the rescue offer, a milestone with its prize and the
# No Ads card.
#
#   [SCREENS=more] tools/language_sheet.sh OUT.png [BUILD_DIR]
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
# a cube stored just past the lose line trips it as soon as the game has loaded
trip='{"cmd":"set","pref":"ActiveCubesList","text":"3?(-1.50, 0.98, 2.80)?(0.00, 0.00, 0.00)"}'
# a 64 thrown onto a 64 makes the first 128: a milestone with a prize (the color cube)
milestones=$'{"cmd":"set","pref":"ActiveCubesList","text":"6?(0.00, 0.98, 8.00)?(0.00, 0.00, 0.00)"}\n{"cmd":"set","pref":"CurrentThrowingCube","int":6}'
# the mode switch waits for the start layout: the alternate HUD starts on an empty board
declare -A before=([rescue]="$trip" [milestone]="$milestones"
  [alternate]='{"cmd":"set","pref":"ActiveCubesList","text":""}')
steps[alternate]=$'{"cmd":"click","widget":"changeModeButton"}\n{"cmd":"advance","seconds":3}'
steps[rescue]='{"cmd":"advance","seconds":1.5}'
steps[milestone]=$'{"cmd":"pointer","action":"press","world":[0,3]}\n{"cmd":"pointer","action":"release","world":[0,3]}\n{"cmd":"advance","seconds":4}'
steps[noads]='{"cmd":"click","widget":"noAdsButton"}'
order=(hud settings languages admin)
[ "${SCREENS:-}" = more ] && order+=(alternate rescue milestone noads)
languages=(English Turkish Spanish Portuguese Korean Japanese)
tiles=()
for screen in "${order[@]}"; do
  for language in "${languages[@]}"; do
    script="$work/$screen-$language.jsonl"
    {
      printf '{"cmd":"set","pref":"Language","text":"%s"}\n' "$language"
      printf '{"cmd":"set","pref":"PlayerBestScore","text":"1234567"}\n'
      printf '{"cmd":"set","pref":"InfoPopupOpened","int":1}\n'
      [ -n "${before[$screen]:-}" ] && printf '%s\n' "${before[$screen]}"
      printf '{"cmd":"advance","seconds":6}\n'
      [ -n "${steps[$screen]:-}" ] && printf '%s\n' "${steps[$screen]}"
      printf '{"cmd":"advance","seconds":1}\n'
    } >"$script"
    SDL_VIDEODRIVER=offscreen "$game" --data-dir "$work/data-$screen-$language" --seed 7 \
      --script "$script" --screenshot "$work/$screen-$language.png" >/dev/null 2>"$work/log"
    tiles+=("$work/$screen-$language.png")
  done
done
montage "${tiles[@]}" -tile 6x -geometry 270x480+4+4 -background '#222' "$out"
echo "wrote $out"
