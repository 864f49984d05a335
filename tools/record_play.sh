#!/usr/bin/env bash
# Listens to the game: runs it headless in real time with SDL's "disk" audio driver, so that
# everything the mixer played lands in a WAV, taps the music and sound switches on the way,
# and measures the result with sox.
#
#   tools/record_play.sh [OUT.wav] [SECONDS]     (default /tmp/cube-toss-play.wav, 14 s)
#
# Timeline: the music starts 5 s in; at 7 s the settings screen opens; at 8 s music off (a
# click, the track pauses), at 9.5 s music on (a click, the track goes on), at 11 s sound off
# (a click), at 12 s sound on (no click).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/cube-toss-play.wav}
seconds=${2:-14}
game=build/src/cube-toss
[ -x "$game" ] || { echo "build the game first (scripts/build)" >&2; exit 1; }
command -v sox >/dev/null || { echo "needs sox (apt-get install sox)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

switch() {
    echo "{\"cmd\":\"click\",\"widget\":\"settingsScreen.settingsScreenCard.audioToggles.$1Row.btn$2\"}"
}
commands() {
    for ((tenth = 1; tenth <= seconds * 10; ++tenth)); do
        echo '{"cmd":"advance","seconds":0.1}'
        case $tenth in
            70) echo '{"cmd":"click","widget":"settingsButton"}' ;;
            80 | 95) switch music Music ;;
            110 | 120) switch sound Sound ;;
        esac
        sleep 0.1  # a tenth of play per tenth of a second: the mixer runs on real time
    done
    echo '{"cmd":"state"}'
}

commands | SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/mix.raw" \
    "$game" --headless --seed 1 --data-dir "$tmp/data" >"$tmp/answers.jsonl" 2>"$tmp/log.txt"
sox -t raw -r 44100 -e signed -b 16 -c 2 "$tmp/mix.raw" "$out"
echo "wrote $out"
grep -h -o '"landed":[a-z]*' "$tmp/answers.jsonl" | sort | uniq -c
grep -h -E 'Music|Audio' "$tmp/log.txt" || true
sox "$out" -n stats 2>&1 | grep -E 'Pk lev dB|RMS lev dB|Length s'
echo "RMS per half second (dBFS):"
total=$(sox --i -D "$out")
for start in $(seq 0 0.5 "$(echo "$total - 0.5" | bc)"); do
    printf '%5.1f s %s\n' "$start" \
        "$(sox "$out" -n trim "$start" 0.5 stats 2>&1 | awk '/RMS lev dB/ {print $4}')"
done
