"""A history through LibreOffice Calc and back, as a player who keeps the standings in a
spreadsheet opens it there and saves it again.

  standings_spreadsheet.py STANDINGS MAKER SAMPLE_GAME

SAMPLE_GAME makes a game and STANDINGS records its turn, which gives the history's header and
what the program writes in each column. MAKER then writes a history of three other turns of rows
made here: names that a spreadsheet would take for numbers, dates or formulas, quotes and commas,
blanks around a name, code page 437 glyphs, and whole scores, which a spreadsheet saves without
their point. Calc opens it headless as the manual says (the columns of text as text, English
(USA) numbers) and saves it as CSV; STANDINGS records the game's turn onto what Calc saved, and
the history it writes must hold every row as made here, field by field.

Everything happens in one temporary folder, Calc's profile and home among it, removed at the end.
Exits 77 (skipped) when LibreOffice is missing, unless CI=true is set, where that is a failure.
"""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOFFICE = "/usr/bin/soffice"
SKIPPED = 77
# The columns that a spreadsheet must take as text, wherever the header puts them.
TEXT_COLUMNS = {"name", "recorded", "game"}
# English (USA): a full stop as the decimal sign, whatever the machine's locale.
ENGLISH_USA = "1033"
# The history's turns that are made here, around the sample game's turn 42.
MADE_TURNS = [-32768, 7, 32767]
NAMES = {
    -32768: ["=1+1", "+44", "-3", "@SUM(A1)", "0012", "1e5", "3/4", "2027-01-01", "12:30",
             "50%", "TRUE"],
    7: ['Ash, "the" \u263a\u2665', " Lead and trail  ", "\u00c6r\u00f8naut \u2591\u2592\u2593",
        "1,5", "'quoted", "-0", "0x1F", "1 234", "#N/A", "NaN", ""],
    32767: ["\u00c7elik \u2550\u256c\u2550", "Stra\u00dfe \u00df\u00ff", '""',
            '=HYPERLINK("x")', "\u03a9mega \u221e\u2248", "1.5", "-1.5e-3", "(12)", "1/2/3",
            "Jan 5", ".5"],
}
# Tenths, highest first: whole scores, which come back without their point, and the ends of the
# 16 bits.
SCORES = {
    -32768: [32767, 32760, 915, 60, 5, 1, 0, -5, -120, -32760, -32768],
    7: [400, 399, 120, 100, 15, 10, 0, 0, -1, -10, -200],
    32767: [3000, 1234, 999, 990, 70, 7, 0, -7, -70, -3270, -3276],
}


def tenths(value):
    sign = "-" if value < 0 else ""
    return f"{sign}{abs(value) // 10}.{abs(value) % 10}"


def history_rows(path):
    """The header and the rows of a CSV file, each row a dict of the header's names."""
    with open(path, encoding="utf-8", newline="") as f:
        table = list(csv.reader(io.StringIO(f.read())))
    header, rows = table[0], table[1:]
    assert all(len(row) == len(header) for row in rows), f"{path}: a row of another width"
    return header, [dict(zip(header, row)) for row in rows]


def made_rows(header, game_row):
    """The rows of the made turns, as the history's text of each column that the test knows."""
    rows = []
    for day, turn in enumerate(MADE_TURNS, 1):
        for rank, (name, score) in enumerate(zip(NAMES[turn], SCORES[turn]), 1):
            row = dict(turn=str(turn), rank=str(rank), race=str((rank * 5 + day) % 11 + 1),
                       name=name, score=tenths(score), planets=str((rank * 97 + turn) % 501))
            if "recorded" in header:
                row["recorded"] = f"2026-12-{day:02d}T13:05:00Z"
            if "game" in header:
                row["game"] = game_row["game"]
            rows.append(row)
    return rows


def run(command, env=None):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            env=env, timeout=120)
    if result.returncode != 0:
        raise AssertionError(f"{command[0]} exited {result.returncode}: {result.stderr}")
    return result


def column_formats(header):
    """The CSV filter's column formats: 2 (text) for the columns of text, 1 (standard) else."""
    return "/".join(f"{i}/{2 if name in TEXT_COLUMNS else 1}" for i, name in enumerate(header, 1))


def through_calc(history, header, scratch):
    """The history as Calc saves it after opening it, in a profile and a home of its own."""
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    env = dict(os.environ, HOME=home, TMPDIR=home, LANG="C.UTF-8", LC_ALL="C.UTF-8",
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_DATA_HOME=os.path.join(home, "data"))
    # Opening: comma, quote, UTF-8 (76), from line 1, the column formats, English (USA).
    opening = f"CSV:44,34,76,1,{column_formats(header)},{ENGLISH_USA}"
    # Saving as the dialog offers it: comma, quote, UTF-8, English (USA), text cells quoted only
    # where they must be, numbers as numbers, cells as shown.
    saving = f"csv:Text - txt - csv (StarCalc):44,34,76,1,,{ENGLISH_USA},false,true,true"
    saved = os.path.join(scratch, "saved")
    started = time.monotonic()
    run([SOFFICE, "--headless", "--norestore",
         "-env:UserInstallation=file://" + os.path.join(home, "profile"),
         "--infilter=" + opening, "--convert-to", saving, "--outdir", saved, history], env)
    print(f"Calc opened and saved the history in {time.monotonic() - started:.1f} s")
    path = os.path.join(saved, os.path.basename(history))
    assert os.path.isfile(path), "Calc saved nothing"
    return path


def differences(expected, found):
    if len(expected) != len(found):
        return [f"{len(expected)} rows expected, {len(found)} found"]
    return [f"turn {want['turn']} rank {want['rank']} {column}: {want[column]!r} came back as "
            f"{got.get(column)!r}"
            for want, got in zip(expected, found) for column in want if got.get(column) !=
            want[column]]


def round_trip(standings, maker, sample_game, scratch):
    game = os.path.join(scratch, "game")
    run([sample_game, game])
    # The turn that the sample game holds, as the program records it, the same on both runs.
    env = dict(os.environ, SOURCE_DATE_EPOCH="1798808700")
    probe = os.path.join(scratch, "probe.csv")
    run([standings, "--no-page", "--history", probe, game], env)
    header, game_rows = history_rows(probe)

    rows = made_rows(header, game_rows[0])
    made = os.path.join(scratch, "made.jsonl")
    with open(made, "w", encoding="utf-8", newline="\n") as out:
        for row in rows:
            out.write(json.dumps(row, ensure_ascii=False) + "\n")
    history = os.path.join(scratch, "history.csv")
    run([maker, history, made])
    written_header, written = history_rows(history)
    assert written_header == header, f"the maker wrote {written_header}, the program {header}"
    failures = differences(rows, written)

    saved = through_calc(history, header, scratch)
    saved_header, saved_rows = history_rows(saved)
    # A test of the reader only where Calc changed what the history wrote: whole scores.
    whole = sum("." not in row["score"] for row in saved_rows)
    print(f"Calc saved {whole} of {len(saved_rows)} scores without their point")
    if saved_header != header or whole == 0:
        failures.append(f"Calc saved {saved_header} and {whole} whole scores without a point")

    run([standings, "--no-page", "--history", saved, game], env)
    expected = sorted(written + game_rows, key=lambda row: (int(row["turn"]), int(row["rank"])))
    found_header, found = history_rows(saved)
    if found_header != header:
        failures.append(f"read back and written as {found_header}")
    return failures + differences(expected, found)


def main():
    standings, maker, sample_game = sys.argv[1:4]
    if not os.access(SOFFICE, os.X_OK):
        under_ci = os.environ.get("CI") == "true"
        print("standings spreadsheet test: no LibreOffice (libreoffice-calc-nogui)" +
              ("; under CI that is a failure" if under_ci else "; skipped"))
        return 1 if under_ci else SKIPPED
    started = time.monotonic()
    scratch = tempfile.mkdtemp(prefix="talmira-spreadsheet-")
    try:
        failures = round_trip(standings, maker, sample_game, scratch)
    finally:
        shutil.rmtree(scratch)
    for failure in failures:
        print("FAIL " + failure)
    print(f"round trip {'failed' if failures else 'passed'} in {time.monotonic() - started:.1f} s")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
