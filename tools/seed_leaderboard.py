"""Fills a running cube-toss-server with players, each signing in as its own device and writing
its record, so that the leaderboard has rows to show (for screenshots and trying the screen by
hand). Standard library only.

    python3 tools/seed_leaderboard.py http://127.0.0.1:8790 40

The players get descending scores from 250000 down to 1000, however many there are, flags
spread over the list, and a few names that test the list: an empty one, one with markup, a long
one. The server limits writes per client address (20 a second by default, after a burst of 60;
each player takes two): a write it refuses with 429 is sent again once the server's Retry-After
has passed, or after a short back-off when it names none."""

import email.utils
import json
import sys
import time
import urllib.error
import urllib.request

NAMES = ["Mira", "Kenji", "Ayla", "Tomas", "Seo-yeon", "Lucia", "", "Ravi", "<color=red>x</color>",
         "Emre", "さくら", "Beatriz", "민준", "Ines", "a_very_long_name_x", "Oskar", "Yuki",
         "Mateo", "Zeynep", "Noah"]

TOP_SCORE = 250000
LOWEST_SCORE = 1000
MAX_TRIES = 20


def retry_after_seconds(header, tries):
    """The wait a 429 asks for: Retry-After in seconds or as a date, else a doubling back-off."""
    if header:
        if header.strip().isdigit():
            return int(header)
        try:
            return max(0.0, email.utils.parsedate_to_datetime(header).timestamp() - time.time())
        except (TypeError, ValueError):
            pass  # neither form: back off as without one
    return min(0.1 * 2 ** tries, 5.0)


def request(method, url, body=None, auth=None):
    data = None if body is None else json.dumps(body).encode()
    for tries in range(MAX_TRIES):
        req = urllib.request.Request(url, data=data, method=method)
        req.add_header("Content-Type", "application/json")
        if auth:
            req.add_header("Authorization", auth)
        try:
            with urllib.request.urlopen(req, timeout=10) as answer:
                return json.loads(answer.read() or b"null")
        except urllib.error.HTTPError as error:
            if error.code != 429:
                raise
            time.sleep(retry_after_seconds(error.headers.get("Retry-After"), tries))
    sys.exit(f"{method} {url}: still refused with 429 after {MAX_TRIES} tries")


def score_of(i, count):
    """Evenly spaced from TOP_SCORE (the first player) down to LOWEST_SCORE (the last)."""
    if count < 2:
        return TOP_SCORE
    return TOP_SCORE - (TOP_SCORE - LOWEST_SCORE) * i // (count - 1)


def seed(service, count):
    stamp = int(time.time() * 1000)
    for i in range(count):
        user_id = "%08x%024x" % (0x5eed0000 + 7919 * i, i)  # ids differ in their first six
        try:
            secret = request("POST", f"{service}/register/{user_id}")["secret"]
        except urllib.error.HTTPError as error:
            if error.code == 403:
                sys.exit(f"player {i + 1} ({user_id}) is registered already: this server was "
                         "seeded before; seed a fresh store")
            raise
        name = NAMES[i] if i < len(NAMES) else f"player{i + 1}"
        record = {"name": name, "score": score_of(i, count), "userId": user_id,
                  "lastUpdateTime": str(stamp + i), "clientVersion": 10, "flag": (i * 37) % 184}
        request("PUT", f"{service}/UsersV2/{user_id}.json", record,
                f"Device {user_id}:{secret}")
    print(f"seeded {count} players at {service}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    seed(sys.argv[1].rstrip("/"), int(sys.argv[2]))
