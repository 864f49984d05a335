#!/usr/bin/env bash
# tools/seed_leaderboard.py against a server with its default write limit: more players than
# one burst of writes allows, every one of them ranked with a score above 0 and in order.
set -euo pipefail
server=$1
tool=$2
players=50
scratch=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

"$server" --port 0 --data-dir "$scratch" --no-access-log >"$scratch/log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    address=$(grep -o 'http://127.0.0.1:[0-9]*' "$scratch/log" || true)
    [ -n "$address" ] && break
    sleep 0.1
done
[ -n "$address" ] || { cat "$scratch/log"; exit 1; }

python3 "$tool" "$address" "$players"

# The last player's ranking: index 50, after the top ten and the ten just above.
last=$(printf '%08x%024x' $((0x5eed0000 + 7919 * (players - 1))) $((players - 1)))
curl -fsS "$address/getUserRankV2/$last" | python3 -c '
import json, sys
players = int(sys.argv[1])
rank = json.load(sys.stdin)
scores = [row["score"] for row in rank["userList"]]
assert rank["index"] == players, rank["index"]
assert len(scores) == 21, scores
assert all(s > 0 for s in scores), scores
assert scores == sorted(scores, reverse=True), scores
assert scores[-1] == min(scores) > 0, scores
' "$players"
