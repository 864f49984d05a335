"""Fills a running cube-toss-server with players, each signing in as its own device and writing
its record, so that the leaderboard has rows to show (for screenshots and trying the screen by
hand). Standard library only.

    python3 tools/seed_leaderboard.py http://127.0.0.1:8790 40

The players get descending scores from 250000 down, flags spread over the list, and a few names
that test the list: an empty one, one with markup, a long one."""

import json
import sys
import time
import urllib.request

NAMES = ["Mira", "Kenji", "Ayla", "Tomas", "Seo-yeon", "Lucia", "", "Ravi", "<color=red>x</color>",
         "Emre", "さくら", "Beatriz", "민준", "Ines", "a_very_long_name_x", "Oskar", "Yuki",
         "Mateo", "Zeynep", "Noah"]


def request(method, url, body=None, auth=None):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(url, data=data, method=method)
    req.add_header("Content-Type", "application/json")
    if auth:
        req.add_header("Authorization", auth)
    with urllib.request.urlopen(req, timeout=10) as answer:
        return json.loads(answer.read() or b"null")


def seed(service, count):
    stamp = int(time.time() * 1000)
    for i in range(count):
        user_id = "%08x%024x" % (0x5eed0000 + 7919 * i, i)  # ids differ in their first six
        secret = request("POST", f"{service}/register/{user_id}")["secret"]
        name = NAMES[i] if i < len(NAMES) else f"player{i + 1}"
        record = {"name": name, "score": 250000 - 5300 * i, "userId": user_id,
                  "lastUpdateTime": str(stamp + i), "clientVersion": 10, "flag": (i * 37) % 184}
        request("PUT", f"{service}/UsersV2/{user_id}.json", record,
                f"Device {user_id}:{secret}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    seed(sys.argv[1].rstrip("/"), int(sys.argv[2]))
