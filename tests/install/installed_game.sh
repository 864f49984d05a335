#!/usr/bin/env bash
# Installs the build into a scratch prefix and plays a short game from there, with the source
# tree out of reach: the installed game must find its data and assets under share/cube-toss.
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
for f in bin/cube-toss bin/cube-toss-server share/cube-toss/data/start_scenarios.txt \
    share/cube-toss/assets/sprites/ring.png share/cube-toss/assets/sprites/flags/058.png \
    share/cube-toss/assets/sprites/flags/183.png share/applications/com.cubetoss.game.desktop \
    share/metainfo/com.cubetoss.game.metainfo.xml share/icons/hicolor/48x48/apps/com.cubetoss.game.png \
    share/icons/hicolor/512x512/apps/com.cubetoss.game.png \
    share/man/man6/cube-toss.6.gz share/man/man8/cube-toss-server.8.gz; do
    [ -e "$scratch/usr/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ "$("$scratch/usr/bin/cube-toss" --version)" = "cube-toss $version" ]
[ "$("$scratch/usr/bin/cube-toss-server" --version)" = "cube-toss-server $version" ]

# Every option a program's --help names has its entry in the manual page.
for page in man6/cube-toss.6.gz:cube-toss man8/cube-toss-server.8.gz:cube-toss-server; do
    program=${page#*:}
    manual=$(zcat "$scratch/usr/share/man/${page%:*}")
    for option in $("$scratch/usr/bin/$program" --help | grep -o -- '--[a-z0-9-]*' | sort -u); do
        grep -qF -- "${option//-/\\-}" <<<"$manual" || {
            echo "$program: $option is not in its manual page"
            exit 1
        }
    done
done

# A copy of the installed tree somewhere else: no path of the build may be baked in.
cp -a "$scratch/usr" "$scratch/moved"
rm -rf "$scratch/usr"
SDL_AUDIODRIVER=dummy "$scratch/moved/bin/cube-toss" --headless --autoplay 3 --seed 7 \
    --data-dir "$scratch/home"

# The installed table, not the source tree's, is the one read: a broken copy stops the game
# and the error names it.
echo "not a scenario" >"$scratch/moved/share/cube-toss/data/start_scenarios.txt"
if "$scratch/moved/bin/cube-toss" --headless --autoplay 1 --data-dir "$scratch/home" \
    2>"$scratch/err"; then
    echo "the game ran on a broken installed table"
    exit 1
fi
grep -q "$scratch/moved/share/cube-toss/data/start_scenarios.txt" "$scratch/err" || {
    cat "$scratch/err"
    exit 1
}
