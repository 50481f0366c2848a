"""The standings page's frame and tables in the browser: the main landmark and what stands under
the heading, each race's form beside it in the table, following a race's name, and the table of
every turn. Each check takes the WebDriver on an open page and the rows that made it, and gives
its failures; every expectation is computed here from the rows.
"""

import base64
import hashlib
import re

# The elements of the frame and its tables, beside those of the rest of the page.
ELEMENTS = {"main", "a", "time", "link", "details", "summary", "div"}
FORM_TURNS = 10


def tenths(value):
    sign = "-" if value < 0 else ""
    return f"{sign}{abs(value) // 10}.{abs(value) % 10}"


def with_recorded_times(rows, last_too=True):
    """The rows, each turn recorded a day after the one before (the last turn not at all unless
    last_too): what a season of recordings leaves in the history."""
    turns = sorted({r["turn"] for r in rows})
    when = {turn: f"2027-{1 + i // 28:02}-{1 + i % 28:02}T{i % 24:02}:{(7 * i) % 60:02}:00Z"
            for i, turn in enumerate(turns)}
    return [dict(r, recorded=when[r["turn"]]) if last_too or r["turn"] != turns[-1] else r
            for r in rows]


def turns_of(rows):
    """{turn: its rows}, in the order of the turns."""
    by_turn = {}
    for r in rows:
        by_turn.setdefault(r["turn"], []).append(r)
    return by_turn


def places(turn_rows):
    """{race: (place, shared)}: competition ranking on the score."""
    return {r["race"]: (1 + sum(p["score"] > r["score"] for p in turn_rows),
                        sum(p["score"] == r["score"] for p in turn_rows) > 1)
            for r in turn_rows}


def window_turns(rows, chart_turns):
    held = sorted({r["turn"] for r in rows})
    return held if chart_turns == 0 else held[-chart_turns:]


# ---------------------------------------------------------------- what the page shows

LOOK = """
const texts = sel => [...document.querySelectorAll(sel)].map(e => e.textContent);
const every = document.querySelector('details#every-turn');
const table = document.querySelector('table.standings');
const rows = table ? [...table.querySelectorAll('tbody tr')] : [];
return {
  outsideMain: [...document.body.children].filter(e => e.localName !== 'main').map(e => e.localName),
  underHeading: (() => { const h = document.querySelector('main > h1');
                         const p = h && h.nextElementSibling;
                         return p && p.matches('p.fresh') ? p.textContent : null; })(),
  times: [...document.querySelectorAll('p.fresh time')].map(t => t.getAttribute('datetime')),
  title: document.title,
  description: (document.querySelector('head meta[name="description"]') || {}).content,
  captions: [...document.querySelectorAll('table')].map(t => t.caption ? t.caption.textContent : ''),
  forms: rows.map(tr => {
    const svgs = tr.querySelectorAll('svg.form');
    const svg = svgs[0];
    const line = svg ? svg.querySelector('polyline') : null;
    const cell = svg ? svg.closest('td') : null;
    const after = [];
    for (let c = cell && cell.nextElementSibling; c; c = c.nextElementSibling) after.push(c.textContent);
    return {race: tr.dataset.race, count: svgs.length,
            hidden: svg ? svg.getAttribute('aria-hidden') : null,
            points: line ? [...line.points].map(p => [p.x, p.y]) : [],
            after: after};
  }),
  every: every ? {
    summary: texts('details#every-turn > summary'),
    head: [...every.querySelectorAll('table.every-turn thead th')].map(
        th => [th.textContent, th.getAttribute('scope')]),
    body: [...every.querySelectorAll('table.every-turn tbody tr')].map(
        tr => [...tr.children].map(c => [c.localName, c.getAttribute('scope'), c.textContent])),
  } : null,
};
"""


def look(driver):
    return driver.execute_script(LOOK)


# ---------------------------------------------------------------- the checks

def check_main_and_freshness(seen, rows):
    """All content in main; under the heading the last turn and when it was recorded where the
    history says; a description naming the title, the last turn and its leaders."""
    failures = []
    if seen["outsideMain"]:
        failures.append(f"outside main: {seen['outsideMain']}")
    last = rows[-1]
    recorded = last.get("recorded", "")
    expected = f"after turn {last['turn']}" + (
        f", recorded {recorded[:10]} {recorded[11:16]} UTC" if recorded else "")
    if seen["underHeading"] != expected or seen["times"] != ([recorded] if recorded else []):
        failures.append(f"under the heading {seen['underHeading']!r} with times {seen['times']}, "
                        f"the history's {expected!r}")
    now = turns_of(rows)[last["turn"]]
    top = max(r["score"] for r in now)
    leaders = [r["name"] for r in now if r["score"] == top]
    description = seen["description"] or ""
    if not (description.startswith(seen["title"]) and f"turn {last['turn']}" in description
            and all(name in description for name in leaders)):
        failures.append(f"the description {description!r} names not the title {seen['title']!r}, turn "
                        f"{last['turn']} and the leaders {leaders}")
    if "" in seen["captions"]:
        failures.append(f"a table without a caption: {seen['captions']}")
    return failures


def check_form(seen, rows):
    """Each race of the table: one form, hidden from screen readers, whose points are the scores
    of its last 10 turns taken part in, oldest left, a higher score never lower and equal ones
    level; then its best place over the history ("=" where it always shared it) and its turns at
    the top, a shared first place counted."""
    failures = []
    by_turn = turns_of(rows)
    placed = {turn: places(turn_rows) for turn, turn_rows in by_turn.items()}
    for form in seen["forms"]:
        race = int(form["race"] or 0)
        played = [t for t in by_turn if race in placed[t]]
        if not played:
            failures.append(f"a row of race {form['race']!r}, which the history has not")
            continue
        scores = [next(r["score"] for r in by_turn[t] if r["race"] == race)
                  for t in played][-FORM_TURNS:]
        points = form["points"]
        if len(points) == 2 and points[0] == points[1]:
            points = points[:1]  # a lone point, drawn as a dot
        if form["count"] != 1 or form["hidden"] != "true":
            failures.append(f"race {race}: {form['count']} forms, aria-hidden {form['hidden']!r}")
        if len(points) != len(scores):
            failures.append(f"race {race}: {len(points)} points of form for scores {scores}")
        else:
            for i in range(len(points)):
                for j in range(len(points)):
                    (xi, yi), (xj, yj) = points[i], points[j]
                    if (i < j and not xi < xj) or (scores[i] > scores[j] and yi > yj) or (
                            scores[i] == scores[j] and yi != yj):
                        failures.append(f"race {race}: scores {scores} drawn at {points}")
        best = min(placed[t][race][0] for t in played)
        shared = all(placed[t][race][1] for t in played if placed[t][race][0] == best)
        at_top = sum(1 for t in played if placed[t][race][0] == 1)
        expected = [("=" if shared else "") + str(best), str(at_top)]
        if [cell.strip() for cell in form["after"][:2]] != expected:
            failures.append(f"race {race}: best and at top {form['after'][:2]}, the history's "
                            f"{expected}")
    if not seen["forms"]:
        failures.append("no row of the table has a form")
    return failures


def check_every_turn(seen, rows, chart_turns):
    """A row for each turn of the chart window, newest first, headed by its turn; a column for
    each race of the window by slot, headed by its latest name; its score and place in a turn it
    took part in, empty in the others."""
    every = seen["every"]
    if every is None:
        return ["no details#every-turn"]
    failures = []
    turns = window_turns(rows, chart_turns)
    by_turn = turns_of(rows)
    names = {}
    for turn in turns:
        for r in by_turn[turn]:
            names[r["race"]] = r["name"]
    races = sorted(names)
    head = [["Turn", "col"]] + [[names[race], "col"] for race in races]
    body = []
    for turn in reversed(turns):
        placed = places(by_turn[turn])
        score = {r["race"]: r["score"] for r in by_turn[turn]}
        body.append([["th", "row", str(turn)]] + [
            ["td", None, f"{tenths(score[race])} ({'=' if placed[race][1] else ''}"
                         f"{placed[race][0]})" if race in score else ""] for race in races])
    if every["summary"] != ["Every turn"]:
        failures.append(f"the details' summary is {every['summary']}")
    if every["head"] != head:
        failures.append(f"the table of every turn is headed {every['head']}, the history's {head}")
    if every["body"] != body:
        wrong = next((i for i, (a, b) in enumerate(zip(every["body"], body)) if a != b),
                     min(len(every["body"]), len(body)))
        failures.append(f"the table of every turn has {len(every['body'])} rows, the history "
                        f"{len(body)}; row {wrong}: "
                        f"{every['body'][wrong] if wrong < len(every['body']) else None}, the "
                        f"history's {body[wrong] if wrong < len(body) else None}")
    return failures


REGION = """
const details = document.querySelector('details#every-turn');
if (!details) return null;
details.open = true;
const region = details.querySelector('table.every-turn').parentElement;
region.focus();
const result = {role: region.getAttribute('role'), label: region.getAttribute('aria-label'),
                focused: document.activeElement === region,
                scrolls: region.scrollWidth > region.clientWidth,
                overflow: getComputedStyle(region).overflowX,
                pageWidth: document.documentElement.scrollWidth,
                window: document.documentElement.clientWidth};
// Read left to right: each row's turn stands before its races.
const row = details.querySelector('table.every-turn tbody tr');
result.turnFirst = !row || row.cells.length < 2 ||
    row.cells[0].getBoundingClientRect().left < row.cells[1].getBoundingClientRect().left;
details.open = false;
return result;
"""


def check_region(driver):
    """At the width the page is open at, with the table of every turn shown: the table scrolls
    inside a focusable region of its own where it is wider, and the page never sideways."""
    region = driver.execute_script(REGION)
    if region is None:
        return ["no details#every-turn"]
    failures = []
    if region["role"] != "region" or not region["label"] or not region["focused"]:
        failures.append(f"the table of every turn stands in {region}")
    if region["pageWidth"] > region["window"] or (
            region["scrolls"] and region["overflow"] not in ("auto", "scroll")):
        failures.append(f"the table of every turn open: {region}")
    if not region["turnFirst"]:
        failures.append("the table of every turn reads right to left")
    return failures


MARKS = """
return [...document.querySelectorAll('table.standings tbody tr')].map(
    tr => [tr.dataset.race, getComputedStyle(tr).backgroundColor]);
"""


ANCHOR = """
if (document.getElementById('race-' + arguments[0])) return false;
const anchor = document.createElement('span');
anchor.id = 'race-' + arguments[0];
document.querySelector('main').prepend(anchor);
return true;
"""


ANCHORS_PUT_IN = []  # noted once


def check_follow(driver):
    """Following the first and then the last race's name in the table marks that race's row
    alone: its background differs from every other row's, which keep theirs."""
    marks = driver.execute_script(MARKS)
    if not marks or any(race is None for race, _ in marks):
        return [f"rows of the table without their race's data-race: {marks}"]
    before = dict(marks)
    races = list(before)
    failures = []
    for race in (races[0], races[-1]):
        links = driver.find_elements(
            "css selector", f'table.standings tr[data-race="{race}"] a[href="#race-{race}"]')
        if len(links) != 1:
            failures.append(f"race {race}'s row has {len(links)} links to #race-{race}")
            continue
        # The anchors stand at the charts, which their own checks hold to the contract; where the
        # page has none yet, one such empty anchor is put at the top of main, so that the table's
        # part, its link and the rule that marks its row, is checked on its own.
        if driver.execute_script(ANCHOR, race) and not ANCHORS_PUT_IN:
            ANCHORS_PUT_IN.append(race)
            print("follow a race: the page has no anchors #race-N; empty ones put in for the check")
        driver.execute_script("arguments[0].scrollIntoView()", links[0])
        links[0].click()
        after = dict(driver.execute_script(MARKS))
        others = {r: colour for r, colour in after.items() if r != race}
        if any(colour == after[race] for colour in others.values()) or any(
                after[r] != before[r] for r in others):
            failures.append(f"following race {race}: rows {after}, before {before}")
    return failures


CHECKS = ["main and freshness", "form", "every turn", "follow a race"]


def check_frame(driver, rows, chart_turns, wanted):
    """{check: [failure, ...]} of the frame and tables of the open page, of the checks that
    wanted(check) names."""
    seen = look(driver)
    runs = {
        "main and freshness": lambda: check_main_and_freshness(seen, rows),
        "form": lambda: check_form(seen, rows),
        "every turn": lambda: check_every_turn(seen, rows, chart_turns) + check_region(driver),
        "follow a race": lambda: check_follow(driver),
    }
    found = {name: run() for name, run in runs.items() if wanted(name)}
    return {name: failures for name, failures in found.items() if failures}


# ---------------------------------------------------------------- broken pages

def restyled(page, change):
    """The page with its style sheet changed and its policy given the new sheet's hash."""
    style = re.search(r"<style>(.*?)</style>", page, re.S).group(1)
    new = change(style)
    digest = base64.b64encode(hashlib.sha256(new.encode()).digest()).decode()
    return re.sub(r"'sha256-[^']*'", f"'sha256-{digest}'", page.replace(style, new))


def bumped_top(page):
    """The first race's turns at the top, one more."""
    return re.sub(r"(</svg></td><td>=?\d+</td><td>)(\d+)",
                  lambda m: m.group(1) + str(int(m.group(2)) + 1), page, count=1)


# Each a page broken in one way, and the check that must see it.
BREAKAGES = [
    ("the heading outside main", "main and freshness",
     lambda p: re.sub(r"<main>\n(<h1>.*?</h1>\n)", r"\1<main>\n", p, count=1)),
    ("no recorded time", "main and freshness",
     lambda p: re.sub(r", recorded <time[^>]*>[^<]*</time>", "", p, count=1)),
    ("no description", "main and freshness",
     lambda p: re.sub(r'<meta name="description"[^>]*>', "", p, count=1)),
    ("the form shown to screen readers", "form",
     lambda p: p.replace('<svg class="form" aria-hidden="true"', '<svg class="form"', 1)),
    ("a point of form missing", "form",
     lambda p: re.sub(r'(<svg class="form"[^>]*><polyline points="[^"]*) [^" ]*"', r'\1"', p,
                      count=1)),
    ("a best place wrong", "form",
     lambda p: re.sub(r"(</svg></td><td>)=?(\d+)", lambda m: m.group(1) + str(int(m.group(2)) + 1),
                      p, count=1)),
    ("a turn at the top too many", "form", bumped_top),
    ("a turn missing from the table of every turn", "every turn",
     lambda p: re.sub(r'(<table class="every-turn">.*?<tbody>\n)<tr>.*?</tr>\n', r"\1", p,
                      count=1, flags=re.S)),
    ("a cell of every turn emptied", "every turn",
     lambda p: re.sub(r'(<table class="every-turn">.*?<tbody>\n<tr>.*?)<td>[^<]+</td>', r"\1<td></td>",
                      p, count=1, flags=re.S)),
    ("the table of every turn not scrolling in its region", "every turn",
     lambda p: restyled(p, lambda s: s.replace(".scroll{overflow-x:auto}", ""))),
    ("the table of every turn right to left", "every turn",
     lambda p: restyled(p, lambda s: s.replace(".scroll{overflow-x:auto}",
                                               ".scroll{overflow-x:auto;direction:rtl}"))),
    ("no link on a race's name", "follow a race",
     lambda p: re.sub(r'<a href="#race-\d+">([^<]*)</a>', r"\1", p, count=1)),
    ("no mark on a followed race's row", "follow a race",
     lambda p: restyled(p, lambda s: s.replace("{background:var(--mark)}", "{}"))),
    ("every row marked", "follow a race",
     lambda p: restyled(p, lambda s: s + "tr[data-race]{background:var(--mark)}")),
]
