#!/usr/bin/env bash
# Measures the window's frame pacing at 30, 60 and 120 frames a second: for each rate, a
# fresh data directory with "PreffedFPSValue" stored, the game in a real window on a private
# X server (/work/shared/tools/xplay, or XPLAY=...) with --frame-stats for SECONDS, and the
# log's 5-second summaries (frame-time median, p5/p95, min/max, stdev, and the frames' own
# work). The first summary covers the loading screen.
#
#   tools/measure_pacing.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds=${1:-21}
build=${2:-build}
xplay=${XPLAY:-/work/shared/tools/xplay}
game="$build/src/cube-toss"
[ -x "$game" ] || { echo "measure_pacing: no $game; build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for fps in 30 60 120; do
  printf '{"cmd":"set","pref":"PreffedFPSValue","int":%d}\n{"cmd":"app","event":"quit"}\n' "$fps" |
    "$game" --headless --data-dir "$work/data-$fps" >/dev/null 2>&1
  printf 'wait %s\n' "$seconds" | "$xplay" "$work/out-$fps" "$game" --data-dir "$work/data-$fps" \
    --frame-stats >/dev/null 2>&1
  grep -E 'Screen Hz|Target Frame Rate|Frame pacing' "$work/out-$fps/stderr.log" | sed 's/^\[info\] //'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
