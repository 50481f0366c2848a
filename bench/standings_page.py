"""bench/standings_page.py BUILD_DIR

The standings page of a history of 1,000 turns of 11 races, every name the host's longest (20
glyphs): its size with the charts' default 100 turns (target: under 400 KB) and with all turns,
and Chromium's load of each (target: within 300 ms for the default), from the browser's own
navigation timing: loadEventEnd of the page's navigation entry, the median of BENCH_LOADS (9)
fresh loads. Exit status 1 when a target is missed or the browser is missing.
"""

import json
import os
import random
import statistics
import subprocess
import sys
import tempfile

build = os.path.abspath(sys.argv[1])
maker = os.path.join(build, "tests", "tools", "history", "standings_history_maker")
writer = os.path.join(build, "tests", "tools", "page", "standings_page_writer")
loads = int(os.environ.get("BENCH_LOADS", "9"))
work = os.path.join(build, "bench")
os.makedirs(work, exist_ok=True)

rng = random.Random(1000)
names = {race: f"Race of slot {race:02} xyz"[:20].ljust(20, "z") for race in range(1, 12)}
scores = {race: 0 for race in names}
# The rows as JSON lines of the history's columns, which standings_history_maker writes as the
# program does; a score is tenths, written with its one digit after the point.
rows = os.path.join(work, "standings-history.jsonl")
with open(rows, "w", encoding="utf-8", newline="\n") as out:
    for turn in range(1, 1001):
        for race in scores:
            scores[race] = min(32767, scores[race] + rng.randint(0, 60))
        for place, race in enumerate(sorted(scores, key=lambda r: (-scores[r], r))):
            row = dict(turn=turn, rank=place + 1, race=race, name=names[race],
                       score=f"{scores[race] // 10}.{scores[race] % 10}",
                       planets=rng.randint(0, 80))
            out.write(json.dumps(row, ensure_ascii=False) + "\n")
history = os.path.join(work, "standings-history.csv")
subprocess.run([maker, history, rows], check=True)

from selenium import webdriver  # noqa: E402  (Debian's python3-selenium)
from selenium.webdriver.chrome.service import Service  # noqa: E402

options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + tempfile.mkdtemp(prefix="talmira-chromium-")]:
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

failed = False
try:
    for chart_turns, size_target in [(100, 400_000), (0, None)]:
        page = os.path.join(work, f"standings-{chart_turns}.html")
        subprocess.run([writer, history, page, "Benchmark", str(chart_turns)], check=True)
        size = os.path.getsize(page)
        times = []
        for _ in range(loads):
            driver.get("about:blank")
            driver.get("file://" + page)
            times.append(driver.execute_script(
                "const n = performance.getEntriesByType('navigation')[0];"
                "return n.loadEventEnd - n.startTime;"))
        load = statistics.median(times)
        size_ok = size_target is None or size < size_target
        load_ok = chart_turns != 100 or load <= 300
        failed |= not (size_ok and load_ok)
        print(f"page, 1,000 turns of 11 races, chart turns {chart_turns}: {size} bytes "
              f"({size / 1000:.1f} KB)" + ("" if size_target is None else
                                           f", target < 400 KB: {'PASS' if size_ok else 'FAIL'}"))
        print(f"  Chromium's load, median of {loads}: {load:.1f} ms (quickest {min(times):.1f}, "
              f"slowest {max(times):.1f})" + ("" if chart_turns != 100 else
                                              f", target <= 300 ms: {'PASS' if load_ok else 'FAIL'}"))
finally:
    driver.quit()
sys.exit(1 if failed else 0)
