#!/usr/bin/python3
"""talmira-standings' feed as a feed reader reads it: Debian's python3-feedparser parses the feed
of a season of our own and finds it well formed, and its entries those of the history, read back
by this test's own code: the last 20 turns that have a recorded time and a game, newest first,
each with its standings as text and as a table, its time, and an id that never changes.

    standings_feed_reader.py TALMIRA_STANDINGS STANDINGS_HISTORY_MAKER MAKE_SAMPLE_GAME

Exit status 77 (skipped) where feedparser is missing, except under CI=true. All it makes stays in
a temporary folder."""

import csv
import datetime
import hashlib
import html.parser
import io
import json
import os
import subprocess
import sys
import tempfile
import urllib.parse
import uuid

try:
    import feedparser
except ImportError:
    if os.environ.get("CI") == "true":
        sys.exit("python3-feedparser is missing, and CI needs it")
    print("python3-feedparser is missing: skipped")
    sys.exit(77)

STANDINGS, HISTORY_MAKER, SAMPLE_MAKER = sys.argv[1:4]
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1798808700")
# The namespace of the feed's ids, as the program's documentation gives it.
NAMESPACE = uuid.UUID("e23ab955-eb07-403f-9869-9c178790e584")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(*arguments):
    result = subprocess.run([STANDINGS, *arguments], env=ENVIRONMENT, capture_output=True)
    if result.returncode != 0:
        sys.exit(f"{arguments}: exit status {result.returncode}: {result.stderr.decode()}")
    return result.stdout.decode()


def name_urn(name):
    """A name-based UUID of version 8, as RFC 9562's SHA-256 example makes one."""
    digest = bytearray(hashlib.sha256(NAMESPACE.bytes + name.encode()).digest()[:16])
    digest[6] = (digest[6] & 0x0F) | 0x80
    digest[8] = (digest[8] & 0x3F) | 0x80
    return "urn:uuid:" + str(uuid.UUID(bytes=bytes(digest)))


def season_rows(game):
    """Turns 1 to 30 but 12, three races; some turns without a time or a game, one shared lead,
    names with characters that XML and HTML escape."""
    names = {5: 'Lumé <Choir> & "Co"', 7: "Zanth's Syndics", 3: "Pale Orchard ☺"}
    start = datetime.datetime(2026, 11, 1, 20, 0, tzinfo=datetime.timezone.utc)
    rows = []
    for turn in range(1, 31):
        if turn == 12:
            continue
        recorded = "" if turn in (3, 17, 24) else (
            start + datetime.timedelta(hours=7 * turn)).strftime("%Y-%m-%dT%H:%M:%SZ")
        scores = {5: 10 * turn + 3, 7: 10 * turn + (3 if turn == 28 else 25 - turn), 3: 4 * turn}
        order = sorted(scores, key=lambda race: (-scores[race], race))
        for rank, race in enumerate(order, 1):
            rows.append({"turn": turn, "rank": rank, "race": race, "name": names[race],
                         "score": f"{scores[race] // 10}.{scores[race] % 10}",
                         "planets": race + turn % 4, "recorded": recorded,
                         "game": "" if turn in (9, 26) else game})
    return rows


def history_turns(path):
    """The history's turns as the file holds them, by turn: (turn, rows), each row a dict."""
    with open(path, encoding="utf-8", newline="") as file:
        rows = list(csv.DictReader(io.StringIO(file.read())))
    turns = {}
    for row in rows:
        turns.setdefault(int(row["turn"]), []).append(row)
    return sorted(turns.items())


def places(rows):
    """Competition ranking on the score: equal scores share the better place."""
    tenths = [round(float(row["score"]) * 10) for row in rows]
    return [1 + sum(other > mine for other in tenths) for mine in tenths]


class Table(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows = []

    def handle_starttag(self, tag, attributes):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.rows[-1].append("")

    def handle_data(self, data):
        if self.rows and self.rows[-1]:
            self.rows[-1][-1] += data


def planets_text(count):
    return f"{count} planet" if count == "1" else f"{count} planets"


def check_feed(feed_bytes, history, game, title, page_href):
    parsed = feedparser.parse(feed_bytes)
    check(not parsed.bozo, f"the feed is not well formed: {parsed.get('bozo_exception')}")
    check(parsed.version == "atom10", f"the feed is {parsed.version}, not Atom 1.0")
    wanted = [(turn, rows) for turn, rows in history_turns(history)
              if rows[0]["recorded"] and rows[0]["game"]][-20:][::-1]
    check(parsed.feed.id == name_urn(game), f"the feed's id {parsed.feed.id}")
    check(parsed.feed.title == title, f"the feed's title {parsed.feed.title!r}")
    check(parsed.feed.author == title, f"the feed's author {parsed.feed.get('author')!r}")
    newest = wanted[0][1][0]["recorded"] if wanted else "1970-01-01T00:00:00Z"
    check(parsed.feed.updated == newest, f"the feed's time {parsed.feed.updated}")
    alternates = [link.href for link in parsed.feed.get("links", []) if link.rel == "alternate"]
    check(alternates == ([page_href] if page_href else []), f"the feed's links {alternates}")
    check(len(parsed.entries) == len(wanted),
          f"{len(parsed.entries)} entries, not {len(wanted)}")
    for entry, (turn, rows) in zip(parsed.entries, wanted):
        ranked = places(rows)
        leaders = [row for row, place in zip(rows, ranked) if place == 1]
        names = " and ".join(row["name"] for row in leaders)
        verb = "leads" if len(leaders) == 1 else "lead"
        said = f"Turn {turn}: {names} {verb} with {leaders[0]['score']}"
        check(entry.title == said, f"turn {turn}: title {entry.title!r}, not {said!r}")
        check(entry.id == name_urn(f"{game}/turn/{turn}"), f"turn {turn}: id {entry.id}")
        check(entry.updated == rows[0]["recorded"], f"turn {turn}: time {entry.updated}")
        lines = [f"{place}. {row['name']}: {row['score']}, {planets_text(row['planets'])}"
                 for row, place in zip(rows, ranked)]
        check(entry.summary_detail.type == "text/plain", f"turn {turn}: summary type")
        check(entry.summary == "\n".join(lines), f"turn {turn}: summary {entry.summary!r}")
        content = entry.content[0]
        check(content.type == "text/html", f"turn {turn}: content type {content.type}")
        table = Table()
        table.feed(content.value)
        cells = [["Place", "Race", "Score", "Planets"]] + [
            [str(place), row["name"], row["score"], row["planets"]]
            for row, place in zip(rows, ranked)]
        check(table.rows == cells, f"turn {turn}: table {table.rows}")
    return [entry.id for entry in parsed.entries]


with tempfile.TemporaryDirectory() as scratch:
    game_dir = os.path.join(scratch, "game")
    subprocess.run([SAMPLE_MAKER, game_dir], check=True, capture_output=True)
    game = json.loads(run("--json", "--no-record", "--no-page", game_dir))["game"]

    # No history yet: a feed without entries.
    empty = os.path.join(scratch, "empty.atom")
    run("--no-record", "--no-page", "--feed", empty, "--title", "Empty", game_dir)
    with open(empty, "rb") as file:
        check_feed(file.read(), os.devnull, game, "Empty", "")

    rows_file = os.path.join(scratch, "rows.jsonl")
    with open(rows_file, "w", encoding="utf-8") as file:
        file.writelines(json.dumps(row) + "\n" for row in season_rows(game))
    out = os.path.join(scratch, "site")
    os.mkdir(out)
    history = os.path.join(out, "talmira-history.csv")
    subprocess.run([HISTORY_MAKER, history, rows_file], check=True)
    page_name = "Standings & Ümlaut page.html"
    title = 'Ünïcode <b>&amp;</b> "title"'
    page = os.path.join(out, page_name)
    feed = os.path.join(out, "talmira-standings.atom")
    run("--history", history, "--html", page, "--title", title, game_dir)
    with open(feed, "rb") as file:
        written = file.read()
    ids = check_feed(written, history, game, title, urllib.parse.quote(page_name, safe=""))
    check(len(set(ids)) == len(ids) == 20, f"ids not 20 and distinct: {ids}")
    run("--history", history, "--html", page, "--title", title, "--no-record", game_dir)
    with open(feed, "rb") as file:
        check(file.read() == written, "the feed written again differs")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
