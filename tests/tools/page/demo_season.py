"""The demo season's page, as make demo plays it, for standings_page_browser.py.

cmake/demo_season.sh plays the sample game maker's season of 30 turns through examples/turn.sh
into one game folder, a turn a day at 13:05 UTC from 2027-01-01 (SOURCE_DATE_EPOCH), so that the
page, and its screenshots, are the same on every run. The rows that the page's checks expect are
read back from the history that talmira-standings wrote, with Python's own CSV reader.
"""

import csv
import os
import shutil
import subprocess


def tenths_of(text):
    """The tenths of a score written as the history writes it: 93.4, -0.5."""
    whole, _, tenth = text.lstrip("-").partition(".")
    value = int(whole) * 10 + int(tenth or "0")
    return -value if text.startswith("-") else value


def season_page(script, build, outdir):
    """(name, page, chart turns, rows) of the season that script plays with build's programs in
    outdir/demo/game."""
    demo = os.path.join(outdir, "demo")
    shutil.rmtree(demo, ignore_errors=True)
    subprocess.run(["sh", script, build, demo], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL)
    game = os.path.join(demo, "game")
    with open(os.path.join(game, "talmira-history.csv"), encoding="utf-8", newline="") as history:
        rows = [dict(turn=int(r["turn"]), rank=int(r["rank"]), race=int(r["race"]),
                     name=r["name"], score=tenths_of(r["score"]), planets=int(r["planets"]),
                     recorded=r["recorded"], game=r["game"])
                for r in csv.DictReader(history)]
    return "season", os.path.join(game, "talmira-standings.html"), 100, rows
