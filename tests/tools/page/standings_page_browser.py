"""The standings page in headless Chromium, as a player opens it.

  standings_page_browser.py MAKER WRITER OUTDIR SEASON BUILD

Makes its own rows, has MAKER (standings_history_maker) write their history and WRITER
(standings_page_writer) its page into OUTDIR, opens the page through WebDriver and checks what it
promises its readers, each expectation computed here from the rows made here. Meanwhile, in a
second browser, it breaks a good page in one way at a time and asserts that the check for that
way fails, in the views where that check looks, so that no check passes on everything. The demo's
season, played by SEASON (cmake/demo_season.sh) with the programs in BUILD, is checked too.
Screenshots of every page are left in OUTDIR.

Exits 77 (skipped) when Chromium, its driver or Selenium is missing, unless CI=true is set,
where a missing browser is a failure.
"""

import base64
import concurrent.futures
import hashlib
import json
import os
import random
import re
import subprocess
import sys
import tempfile

import demo_season
import frame_checks
import outside_checks
import chart_checks

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SKIPPED = 77

# The elements that the page is made of: anything else came from somewhere it should not.
PAGE_ELEMENTS = {
    "html", "head", "meta", "title", "style", "body", "h1", "h2", "p", "section", "figure",
    "figcaption", "table", "caption", "thead", "tbody", "tr", "th", "td", "span", "ul", "li", "svg", "defs",
    "path", "g", "polyline", "use", "text", "line",
}
PAGE_ELEMENTS |= frame_checks.ELEMENTS

HOSTILE_NAMES = ["<script>alert(1)</script>", '"><img src=x onerror=alert(1)>', "&amp;"]
# Code page 437 letters and screen glyphs as the history holds them, decoded to UTF-8.
CP437_NAMES = ["Ærønaut ☺♥", "Çelik ░▒▓", "Straße ßÿ", "Zürich ÉÑ", "Ωmega ∞≈"]
PLAIN_NAMES = ["The Crystal People", "Robotic Imperium", "Rebel Confederation", "Evil Empire",
               "Missing Colonies", "Solar Federation"]


def tenths(value):
    sign = "-" if value < 0 else ""
    return f"{sign}{abs(value) // 10}.{abs(value) % 10}"


def score_change(value):
    return ("+" if value > 0 else "") + tenths(value)


def place_change(places):
    if places > 0:
        return f"\u25b2 {places}"
    if places < 0:
        return f"\u25bc {-places}"
    return "="


def ranked(turn, scores, names, rng):
    """The rows of one turn: scores is {race: tenths}; rank by score, ties by slot."""
    order = sorted(scores, key=lambda race: (-scores[race], race))
    return [dict(turn=turn, rank=place + 1, race=race, name=names[race], score=scores[race],
                 planets=rng.randint(0, 60)) for place, race in enumerate(order)]


def history_of(rng, turns, names, takes_part):
    """turns of a random walk of scores; takes_part(race, turn) says who is in each turn."""
    scores = {race: rng.randint(-50, 400) for race in names}
    rows = []
    for turn in turns:
        for race in scores:
            scores[race] = max(-32768, min(32767, scores[race] + rng.randint(-40, 90)))
        # A tie now and then and at the end, which the order of the points must bear.
        if turn % 7 == 0 or turn == turns[-1]:
            scores[2] = scores[1]
        present = {race: scores[race] for race in scores if takes_part(race, turn)}
        rows += ranked(turn, present, names, rng)
    return rows


def made_pages(rng):
    """(name, title, chart turns, history) of every page the test opens."""
    everyone = {race: (PLAIN_NAMES + CP437_NAMES)[race - 1] for race in range(1, 12)}
    hostile = dict(everyone)
    hostile.update({1: HOSTILE_NAMES[0], 4: HOSTILE_NAMES[1], 7: HOSTILE_NAMES[2]})

    def joining_leaving(race, turn):
        # 3 joins late, 5 leaves, 8 leaves and returns, 9 is back in the last turn, 10 takes
        # part in one turn alone.
        return {3: turn >= 12, 5: turn <= 20, 8: not 9 <= turn <= 14, 9: not 27 <= turn <= 29,
                10: turn == 17, 11: turn % 5 != 0}.get(race, True)

    return [
        ("sixty-turns", "Sixty turns", 100,
         history_of(rng, range(1, 61), everyone, lambda race, turn: True)),
        ("one-turn", "One turn", 100,
         history_of(rng, [1], everyone, lambda race, turn: True)),
        ("joining-leaving", "Races join & leave", 100, frame_checks.with_recorded_times(
            history_of(rng, range(1, 31), everyone, joining_leaving), last_too=False)),
        ("hostile-names", '<script>alert("title")</script> & co', 100, frame_checks.with_recorded_times(
            history_of(rng, range(5, 25), hostile, lambda race, turn: True))),
        # The last 40 turns held: 19 of every turn, then 21 recorded every 10th turn, with turn
        # 20 and the first turn of all left out.
        ("chart-window", "The last 40 turns", 40,
         history_of(rng, [-32768] + list(range(-10, 31)) + list(range(40, 241, 10)), everyone,
                    lambda race, turn: turn != 20 and (race != 11 or turn % 30 != 0))),
        # Every turn, by the largest window the option takes, from the first turn there can be
        # to a last one below zero.
        ("every-turn", "Every turn", 2147483647,
         history_of(rng, [-32768, -32767] + list(range(-12, -2)), everyone,
                    lambda race, turn: True)),
        ("wide-names", "Wide names", 100,
         history_of(rng, range(1, 16), chart_checks.WIDE_NAMES, lambda race, turn: True)),
    ]


def write_page(maker, writer, outdir, name, title, chart_turns, rows):
    """The page of the rows: MAKER writes their history as the program does, WRITER its page."""
    made = os.path.join(outdir, name + ".jsonl")
    with open(made, "w", encoding="utf-8", newline="\n") as out:
        for r in rows:
            out.write(json.dumps(dict(r, score=tenths(r["score"])), ensure_ascii=False) + "\n")
    history = os.path.join(outdir, name + ".csv")
    subprocess.run([maker, history, made], check=True)
    page = os.path.join(outdir, name + ".html")
    subprocess.run([writer, history, page, title, str(chart_turns)], check=True)
    return page


# ---------------------------------------------------------------- expectations, from the rows

def place_of(race, turn_rows, among=None):
    """Competition ranking: 1 and the races of the turn with a higher score, counting only those
    in among when it is given."""
    score = next(r["score"] for r in turn_rows if r["race"] == race)
    return 1 + sum(1 for r in turn_rows
                   if r["score"] > score and (among is None or r["race"] in among))


def place_text(race, turn_rows):
    score = next(r["score"] for r in turn_rows if r["race"] == race)
    shared = sum(1 for r in turn_rows if r["score"] == score) > 1
    return ("=" if shared else "") + str(place_of(race, turn_rows))


def expected_table(rows):
    """The last turn's races: place, race, score, the changes since the last turn each took part
    in ("new" for a race never seen before, "back" for one that missed the turn before), planets.
    A change of place counts only the races of both turns."""
    last = rows[-1]["turn"]
    held = sorted({r["turn"] for r in rows})
    now = [r for r in rows if r["turn"] == last]
    table = []
    for r in now:
        earlier = [t for t in held if t < last
                   and any(p["race"] == r["race"] and p["turn"] == t for p in rows)]
        if earlier:
            then = [p for p in rows if p["turn"] == earlier[-1]]
            p = next(p for p in then if p["race"] == r["race"])
            both = {x["race"] for x in then} & {x["race"] for x in now}
            back = earlier[-1] != held[-2]
            changes = [("back " if back else "") + score_change(r["score"] - p["score"]),
                       place_change(place_of(r["race"], then, both) -
                                    place_of(r["race"], now, both))]
        else:
            changes = ["new", "new"]
        table.append([place_text(r["race"], now), r["name"], tenths(r["score"])] + changes
                     + [str(r["planets"])])
    return table


def expected_sat_out(rows, chart_turns):
    """The races of the chart's turns that sat the last one out, latest last standing first:
    race, last score, and the first turn missed."""
    last = rows[-1]["turn"]
    held = sorted({r["turn"] for r in rows})
    shown = chart_rows(rows, chart_turns)
    playing = {r["race"] for r in rows if r["turn"] == last}
    latest = {}
    for r in shown:
        if r["race"] not in playing:
            latest[r["race"]] = r
    out = sorted(latest.values(), key=lambda r: (-r["turn"], r["rank"]))
    return [[r["name"], tenths(r["score"]),
             f"sat out since turn {next(t for t in held if t > r['turn'])}"] for r in out]


def chart_rows(rows, chart_turns):
    """The rows of the last chart_turns turns that the history holds; all of them for 0."""
    held = sorted({r["turn"] for r in rows})
    shown = set(held if chart_turns == 0 else held[-chart_turns:])
    return [r for r in rows if r["turn"] in shown]


def expected_points(rows, chart_turns, what):
    """{race: set of point titles} of the chart of score or rank."""
    points = {}
    for r in chart_rows(rows, chart_turns):
        turn_rows = [p for p in rows if p["turn"] == r["turn"]]
        value = (f"score {tenths(r['score'])}" if what == "score"
                 else f"place {place_text(r['race'], turn_rows)}")
        points.setdefault(r["race"], set()).add(f"{r['name']}, turn {r['turn']}: {value}")
    return points


def expected_runs(rows, chart_turns):
    """{race: number of lines}: runs of two or more turns in a row of the history's turns."""
    shown = chart_rows(rows, chart_turns)
    turns = sorted({r["turn"] for r in shown})
    runs = {}
    for race in {r["race"] for r in shown}:
        present = [race in {r["race"] for r in shown if r["turn"] == t} for t in turns]
        count, length = 0, 0
        for here in present + [False]:
            if here:
                length += 1
            else:
                count += length >= 2
                length = 0
        runs[race] = count
    return runs


def legend_names(rows, chart_turns):
    latest = {}
    for r in chart_rows(rows, chart_turns):
        latest[r["race"]] = r["name"]
    return latest


# ---------------------------------------------------------------- the browser

def start_browser(webdriver, service_class):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(prefix="talmira-chromium-")]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_argument(chart_checks.MOUSE)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=service_class(CHROMEDRIVER), options=options)
    # Any call of alert, whatever made it, leaves its mark where the checks look.
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
        "source": "window.__alerts = 0; window.alert = function () { window.__alerts += 1; };"})
    return driver


def set_width(driver, width, mobile):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": 800, "deviceScaleFactor": 1, "mobile": mobile})


def set_scheme(driver, scheme):
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-color-scheme", "value": scheme}]})


def open_page(driver, path):
    driver.get("file://" + path)
    return [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


LOOK = """
const rgb = s => (s.match(/[\\d.]+/g) || []).slice(0, 3).map(Number);
const cells = selector => [...document.querySelectorAll(selector)].map(
    tr => [...tr.children].map(cell => cell.textContent));
const table = cells('table.standings tbody tr');
const satOut = cells('table.sat-out tbody tr');
const charts = {};
for (const svg of document.querySelectorAll('svg.chart')) {
  const races = {};
  for (const g of svg.querySelectorAll('g[data-race]')) {
    races[g.dataset.race] = {
      lines: g.querySelectorAll('polyline').length,
      points: [...g.querySelectorAll('use')].map(u => {
        // Where the point stands on the screen: the marker's centre, whatever its shape.
        const anchor = svg.createSVGPoint();
        anchor.x = u.x.baseVal.value;
        anchor.y = u.y.baseVal.value;
        const title = u.querySelector('title');
        return [title ? title.textContent : '', anchor.matrixTransform(u.getScreenCTM()).y];
      })};
  }
  charts[svg.id] = races;
}
// What scrolls inside an element of its own does not widen the page.
const scrollers = [...document.querySelectorAll('body *')].filter(
    e => ['auto', 'scroll'].includes(getComputedStyle(e).overflowX));
const right = Math.max(...[...document.querySelectorAll('body *')].filter(
    e => !scrollers.some(s => s !== e && s.contains(e))).map(e => e.getBoundingClientRect().right));
return {
  alerts: window.__alerts,
  tags: [...new Set([...document.querySelectorAll('*')].map(e => e.localName))],
  handlers: [...document.querySelectorAll('*')].filter(
      e => [...e.attributes].some(a => a.name.startsWith('on'))).length,
  styled: document.querySelectorAll('[style]').length,
  styles: document.querySelectorAll('style').length,
  rules: document.styleSheets.length ? document.styleSheets[0].cssRules.length : 0,
  policy: (document.querySelector('meta[http-equiv="Content-Security-Policy"]') || {}).content,
  viewport: (document.querySelector('meta[name="viewport"]') || {}).content,
  table: table,
  satOut: satOut,
  satOutCaption: [...document.querySelectorAll('table.sat-out caption')].map(c => c.textContent),
  charts: charts,
  legend: [...document.querySelectorAll('.legend li')].map(li => [li.dataset.race, li.textContent]),
  scrollWidth: document.documentElement.scrollWidth,
  clientWidth: document.documentElement.clientWidth,
  right: right,
  text: rgb(getComputedStyle(document.body).color),
  ground: rgb(getComputedStyle(document.documentElement).backgroundColor),
};
"""


def luminance(rgb):
    def channel(c):
        c = c / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted([luminance(a), luminance(b)], reverse=True)
    return (high + 0.05) / (low + 0.05)


# ---------------------------------------------------------------- the checks

# The views a page is checked in: width, a phone's or not, colour scheme.
VIEWS = [(1280, False, "light"), (360, True, "light"), (1280, False, "dark")]
# The checks of what the page holds, read in the first view alone.
CONTENT_CHECKS = ["no script", "no element from a name", "self-contained", "table", "sat out",
                  "points", "order", "legend"]
# The checks made in one view alone; every other check looks in every view.
ONE_VIEW = dict({check: (1280, "light") for check in CONTENT_CHECKS + ["following"]},
                **{check: (360, "light") for check in ["chart text"] + frame_checks.CHECKS})


def check_page(driver, path, rows, chart_turns, shots, only=None):
    """{check: [failure, ...]} of one page, in light and dark, at 1280 px and 360 px; of the check
    only alone, in the views where it looks, when only is given."""
    failures = {name: [] for name in CONTENT_CHECKS + ["no sideways scroll", "dark and light",
                                                       "console"]}

    def wanted(check):
        return only is None or check == only

    looks = {}
    for width, mobile, scheme in VIEWS:
        if only is not None and ONE_VIEW.get(only, (width, scheme)) != (width, scheme):
            continue
        set_width(driver, width, mobile)
        set_scheme(driver, scheme)
        errors = open_page(driver, path)
        look = driver.execute_script(LOOK)
        looks[(width, scheme)] = look
        if shots:  # a page as made: axe's own broken pages are outside_checks'
            outside_checks.check_axe(driver, f"{width} px {scheme}", failures)
        failures["console"] += [f"{width} px {scheme}: {e['message']}" for e in errors]
        charts = chart_checks.checks(driver, path, chart_rows(rows, chart_turns), width, scheme,
                                     wanted)
        for check, found in charts.items():
            failures.setdefault(check, []).extend(f"{width} px {scheme}: {f}" for f in found)
        if look["scrollWidth"] > look["clientWidth"] or look["right"] > look["clientWidth"] + 0.5:
            failures["no sideways scroll"].append(
                f"at {width} px the page is {look['scrollWidth']} px wide, an element ends at "
                f"{look['right']:.1f} px, the window is {look['clientWidth']} px")
        if contrast(look["text"], look["ground"]) < 4.5:
            failures["dark and light"].append(
                f"{scheme}: text {look['text']} on {look['ground']}, contrast "
                f"{contrast(look['text'], look['ground']):.2f}")
        if shots:
            height = driver.execute_script("return document.documentElement.scrollHeight")
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
            driver.save_screenshot(f"{path[:-5]}-{width}-{scheme}.png")
        if width == 360:
            if shots:
                set_width(driver, width, mobile)
            failures.update(frame_checks.check_frame(driver, rows, chart_turns, wanted))
    light, dark = looks.get((1280, "light")), looks.get((1280, "dark"))
    if light and dark and not luminance(dark["ground"]) < 0.2 < 0.8 < luminance(light["ground"]):
        failures["dark and light"].append(
            f"the ground is {light['ground']} in light and {dark['ground']} in dark")
    if light:
        check_content(light, rows, chart_turns, failures)
    return {name: found for name, found in failures.items() if found and wanted(name)}


def check_content(look, rows, chart_turns, failures):
    """Adds to failures what is wrong with what the page holds, as look saw it at 1280 px in
    light."""
    if look["alerts"] != 0 or "script" in look["tags"]:
        failures["no script"].append(f"{look['alerts']} alerts; elements {sorted(look['tags'])}")
    foreign = set(look["tags"]) - PAGE_ELEMENTS
    if foreign or look["handlers"]:
        failures["no element from a name"].append(
            f"elements {sorted(foreign)}, {look['handlers']} with event handlers")
    if (look["styled"] or look["styles"] != 1 or look["rules"] == 0
            or not (look["policy"] or "").startswith("default-src 'none'; style-src 'sha256-")
            or look["viewport"] != "width=device-width"):
        failures["self-contained"].append(
            f"{look['styled']} style attributes, {look['styles']} style elements with "
            f"{look['rules']} rules applied, policy {look['policy']!r}, viewport {look['viewport']!r}")

    table = [[cell.strip() for cell in row][:6] for row in look["table"]]  # the form's: frame_checks
    if table != expected_table(rows):
        failures["table"].append(f"the table holds {table}, the history {expected_table(rows)}")
    sat_out = [[cell.strip() for cell in row] for row in look["satOut"]]
    expected_absent = expected_sat_out(rows, chart_turns)
    if sat_out != expected_absent:
        failures["sat out"].append(f"the races that sat out are {sat_out}, the history's "
                                   f"{expected_absent}")
    # Set apart under a caption of their own, which a screen reader names the table by.
    if look["satOutCaption"] != (["Sat out"] if expected_absent else []):
        failures["sat out"].append(f"the table of races that sat out has captions "
                                   f"{look['satOutCaption']}")

    charts = look["charts"]
    for chart, what in [("scores", "score"), ("places", "place")]:
        shown = {int(race): {title for title, _ in data["points"]}
                 for race, data in charts.get(chart, {}).items()}
        if shown != expected_points(rows, chart_turns, what):
            failures["points"].append(f"the {what} chart's points are not the history's")
        lines = {int(race): data["lines"] for race, data in charts.get(chart, {}).items()}
        if lines != expected_runs(rows, chart_turns):
            failures["points"].append(
                f"the {what} chart has lines {lines}, the history's runs {expected_runs(rows, chart_turns)}")

    # At the last turn a higher score never stands lower (two close scores may share a pixel), a
    # tie is level, and a better place stands higher, a shared one level.
    last = rows[-1]["turn"]
    for chart, key in [("scores", "score"), ("places", "place")]:
        heights = {}
        for race, data in charts.get(chart, {}).items():
            for title, y in data["points"]:
                if title.split(", turn ")[-1].startswith(f"{last}:"):
                    heights[int(race)] = y
        final = [dict(r, place=place_of(r["race"], [p for p in rows if p["turn"] == last]))
                 for r in rows if r["turn"] == last]
        for a in final:
            for b in final:
                ya, yb = heights.get(a["race"]), heights.get(b["race"])
                if ya is None or yb is None:
                    failures["order"].append(f"the {chart} chart has no point of race "
                                             f"{a['race']} or {b['race']} at turn {last}")
                    continue
                if key == "score":
                    wrong = (a["score"] > b["score"] and ya > yb + 0.01) or (
                        a["score"] == b["score"] and abs(ya - yb) > 0.01)
                else:
                    wrong = (a["place"] < b["place"] and not ya < yb - 0.01) or (
                        a["place"] == b["place"] and abs(ya - yb) > 0.01)
                if wrong:
                    failures["order"].append(
                        f"{chart}: race {a['race']} ({a[key]}) at y {ya:.2f}, race {b['race']} "
                        f"({b[key]}) at y {yb:.2f}")

    legend = {int(race): text.strip() for race, text in look["legend"]}
    if legend != legend_names(rows, chart_turns):
        failures["legend"].append(f"the legend holds {legend}")


# ---------------------------------------------------------------- broken pages

def restyled(page, change):
    """The page with its style sheet changed and its policy given the new sheet's hash."""
    style = re.search(r"<style>(.*?)</style>", page, re.S).group(1)
    new = change(style)
    digest = base64.b64encode(hashlib.sha256(new.encode()).digest()).decode()
    page = page.replace(style, new)
    return re.sub(r"'sha256-[^']*'", f"'sha256-{digest}'", page)


def swap_last_points(page):
    """The y of two points at the last turn of the score chart exchanged."""
    last_turn_uses = [m for m in re.finditer(
        r'(<use href="#scores-m\d+" x="(\d+)" y=")(\d+)("><title>)', page)]
    right = max(int(m.group(2)) for m in last_turn_uses)
    ends = [m for m in last_turn_uses if int(m.group(2)) == right]
    ends.sort(key=lambda m: int(m.group(3)))
    first, second = sorted([ends[0], ends[-1]], key=lambda m: m.start())
    assert first.group(3) != second.group(3)
    out = page[:first.start(3)] + second.group(3) + page[first.end(3):second.start(3)]
    return out + first.group(3) + page[second.end(3):]


# Each a page broken in one way, and the check that must see it.
BREAKAGES = [
    ("a script element", "no script", lambda p: p.replace("<h1>", "<script>alert(1)</script><h1>")),
    ("no policy and a handler that runs", "no script",
     lambda p: re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", p).replace(
         "<h1>", '<svg><image href="x" onerror="alert(1)"/></svg><h1>')),
    ("an unescaped name", "no element from a name",
     lambda p: p.replace("&lt;script&gt;alert(1)&lt;/script&gt;", "<b>alert(1)</b>", 1)),
    ("a style attribute", "self-contained", lambda p: p.replace("<h1>", '<h1 style="color:red">')),
    ("a style attribute", "console", lambda p: p.replace("<h1>", '<h1 style="color:red">')),
    ("a style sheet without its hash", "console",
     lambda p: p.replace("figure{margin:0}", "figure{margin:1px}")),
    ("a wrong score", "table", lambda p: p.replace("<td>", "<td>1", 3)),
    ("a shared place shown as a place of its own", "table",
     lambda p: re.sub(r"(<tr[^>]*><td>)=", r"\1", p, count=1)),
    ("a race that sat out left out", "sat out",
     lambda p: re.sub(r"(<table class=\"sat-out\">.*?<tbody>\n)<tr[^>]*>.*?</tr>\n", r"\1", p,
                      count=1, flags=re.S)),
    ("no caption over the races that sat out", "sat out",
     lambda p: p.replace("<caption>Sat out</caption>", "")),
    ("a point missing", "points", lambda p: re.sub(r"<use [^>]*><title>[^<]*</title></use>\n", "",
                                                   p, count=1)),
    ("a line joined over a gap", "points",
     lambda p: p.replace('"/>\n<polyline points="', " ", 1)),
    ("two last points exchanged", "order", swap_last_points),
    ("a legend entry missing", "legend", lambda p: re.sub(r"<li [^>]*>.*?</li>\n", "", p, count=1)),
    ("a wide element", "no sideways scroll",
     lambda p: p.replace("<h1>", '<svg width="2000" height="4"></svg><h1>')),
    ("a long word", "no sideways scroll",
     lambda p: p.replace("</figure>", "<p>" + "W" * 200 + "</p></figure>", 1)),
    ("no dark scheme", "dark and light",
     lambda p: restyled(p, lambda s: re.sub(r"@media \(prefers-color-scheme:dark\)\{:root\{[^}]*\}\}",
                                            "", s))),
    ("text the colour of the ground", "dark and light",
     lambda p: restyled(p, lambda s: s.replace("--fg:#e8e8e8", "--fg:#15171a"))),
]
BREAKAGES += frame_checks.BREAKAGES
BREAKAGES += chart_checks.breakages(restyled)


def breakages_failed(webdriver, service_class, outdir, pages, hostile_path, say):
    """Opens each broken page in a browser of its own, beside the one of the pages as made, and
    says through say whether the check it names fails it; gives whether one passed."""
    driver = start_browser(webdriver, service_class)
    try:
        failed = outside_checks.axe_breakages_failed(
            driver, outdir, hostile_path, restyled, set_width, set_scheme, say)
        for what, check, breakage in BREAKAGES:
            # The page of races joining and leaving for its gaps and the races that sat out, the
            # hostile names' otherwise.
            joining = "gap" in what or "sat out" in what
            name, _, chart_turns, rows = pages[2 if joining else 3]
            with open(os.path.join(outdir, name + ".html"), encoding="utf-8") as page_file:
                good = page_file.read()
            broken = breakage(good)
            assert broken != good, what
            path = os.path.join(outdir, "broken.html")
            with open(path, "w", encoding="utf-8") as out:
                out.write(broken)
            found = check_page(driver, path, rows, chart_turns, shots=False, only=check)
            if check not in found:
                failed = True
                say(f"FAIL: a page with {what} passes the check '{check}'")
            else:
                say(f"a page with {what} fails '{check}': {found[check][0][:120]}")
    finally:
        driver.quit()
    return failed


def main():
    maker, writer, outdir = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        missing = [path for path in (CHROMIUM, CHROMEDRIVER) if not os.access(path, os.X_OK)]
    except ImportError:
        missing = ["python3-selenium"]
    missing += outside_checks.missing()
    if missing:
        under_ci = os.environ.get("CI") == "true"
        print("standings page browser test: no " + ", ".join(missing) +
              ("; under CI that is a failure" if under_ci else "; skipped"))
        return 1 if under_ci else SKIPPED

    os.makedirs(outdir, exist_ok=True)
    seed = int(os.environ.get("TALMIRA_SEED", "17"))
    print(f"seed {seed}")
    rng = random.Random(seed)
    failed = False
    driver = start_browser(webdriver, Service)
    pool = concurrent.futures.ThreadPoolExecutor(1)
    try:
        pages = made_pages(rng)
        written = [(name, write_page(maker, writer, outdir, name, title, chart_turns, rows),
                    chart_turns, rows) for name, title, chart_turns, rows in pages]
        said = []
        broken_pages = pool.submit(breakages_failed, webdriver, Service, outdir, pages,
                                   written[3][1], said.append)
        # The demo's season, played by SEASON with the programs of BUILD as make demo plays it.
        written.append(demo_season.season_page(*sys.argv[4:6], outdir))
        nu = outside_checks.nu_started(outdir, {name: path for name, path, *_ in written})
        for name, path, chart_turns, rows in written:
            found = check_page(driver, path, rows, chart_turns, shots=True)
            for check, failures in found.items():
                failed = True
                for failure in failures:
                    print(f"FAIL {name}: {check}: {failure}")
            print(f"{name}: {'failed' if found else 'passed'}; screenshots {path[:-5]}-*.png")
        failed = broken_pages.result() or failed
        print("\n".join(said))
        failed = outside_checks.nu_checks_failed(nu) or failed
    finally:
        pool.shutdown()
        driver.quit()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
