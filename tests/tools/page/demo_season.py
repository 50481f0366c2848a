"""The demo season's page, made as a host's turns make it, for standings_page_browser.py.

talmira-make-sample-game writes the folders of a season's turns; each in its turn is copied over
one game folder, and talmira then talmira-standings run on it. The rows that the page's checks
expect are read back from the history that talmira-standings wrote, with Python's own CSV reader.
"""

import csv
import os
import shutil
import subprocess

TURNS = 30
TITLE = "A demo season"
# A turn a day at 13:05 UTC from 2027-01-01, which SOURCE_DATE_EPOCH tells talmira-standings in
# place of its clock, so that the page, and its screenshots, are the same on every run.
FIRST_RECORDING = 1798808700


def tenths_of(text):
    """The tenths of a score written as the history writes it: 93.4, -0.5."""
    whole, _, tenth = text.lstrip("-").partition(".")
    value = int(whole) * 10 + int(tenth or "0")
    return -value if text.startswith("-") else value


def season_page(sample_maker, talmira, standings, outdir):
    """(name, page, chart turns, rows) of the season played in outdir/season."""
    turns, game = os.path.join(outdir, "season-turns"), os.path.join(outdir, "season")
    for folder in (turns, game):
        shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([sample_maker, "--turns", str(TURNS), turns], check=True,
                   stdout=subprocess.DEVNULL)
    os.makedirs(game)
    for day, turn in enumerate(sorted(os.listdir(turns))):
        for name in os.listdir(os.path.join(turns, turn)):
            shutil.copy(os.path.join(turns, turn, name), game)
        subprocess.run([talmira, game], check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)
        clock = dict(os.environ, SOURCE_DATE_EPOCH=str(FIRST_RECORDING + day * 86400))
        subprocess.run([standings, "--title", TITLE, game], check=True, env=clock,
                       stdout=subprocess.DEVNULL)
    with open(os.path.join(game, "talmira-history.csv"), encoding="utf-8", newline="") as history:
        rows = [dict(turn=int(r["turn"]), rank=int(r["rank"]), race=int(r["race"]),
                     name=r["name"], score=tenths_of(r["score"]), planets=int(r["planets"]))
                for r in csv.DictReader(history)]
    return "season", os.path.join(game, "talmira-standings.html"), 100, rows
