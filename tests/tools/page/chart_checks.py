"""The standings page's charts in the browser, as a reader follows one race and reads them.

Each check takes the WebDriver with the page open in the window set, the page's path and the rows
of its charts' turns (made by the test), and returns its failures; checks() runs those that the
width calls for and the caller wants. breakages() gives pages broken in one way that each check
must see.
"""

import re

# Names as wide as the host's 20 bytes can hold and wider: wide capitals, CJK, full-width
# letters and code page 437's screen glyphs and blocks, beside plain ones.
WIDE_NAMES = {1: "W" * 20, 2: "M" * 20, 3: "\u6f22\u5b57" * 10, 4: "\uff37\uff29\uff24\uff25" * 5,
              5: "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
                 "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6",
              6: "\u2591\u2592\u2593\u2588" * 5, 7: "\u00c6\u00d8\u00c5 \u03a9mega \u221e\u2248" * 2,
              8: "Solar Federation", 9: "Evil Empire", 10: "Robotic Imperium", 11: "Lizards"}

# The browser as one with a mouse, which headless Chromium is not: (hover:hover) holds, as on a
# desktop, and the hover rules can be checked.
MOUSE = ("--blink-settings=primaryHoverType=2,availableHoverTypes=2,primaryPointerType=4,"
         "availablePointerTypes=4")

STYLES = """
const out = {};
for (const svg of document.querySelectorAll('svg.chart')) {
  const races = {};
  for (const g of svg.querySelectorAll('g.race[data-race]')) {
    const line = g.querySelector('polyline');
    races[g.dataset.race] = [Number(getComputedStyle(g).opacity),
                             line ? parseFloat(getComputedStyle(line).strokeWidth) : null];
  }
  out[svg.id] = races;
}
return out;
"""

TEXTS = """
return [...document.querySelectorAll('svg.chart text')].map(t => {
  const m = t.getScreenCTM();
  return [t.textContent, t.getBoundingClientRect().height,
          parseFloat(getComputedStyle(t).fontSize) * Math.hypot(m.a, m.b)];
});
"""

END_LABELS = """
return [...document.querySelectorAll('svg.chart')].map(svg => {
  const box = svg.getBoundingClientRect();
  return [svg.id, [...svg.querySelectorAll('g.race > text')].map(t => {
    const r = t.getBoundingClientRect();
    const shown = [...t.childNodes].filter(n => n.nodeType === Node.TEXT_NODE);
    return [t.closest('g').dataset.race, shown.map(n => n.data).join(''),
            r.left - box.left, box.right - r.right, r.top - box.top, box.bottom - r.bottom];
  })];
});
"""


def lines_of(rows):
    """{race: turns with a row} of the charts' rows."""
    turns = {}
    for r in rows:
        turns.setdefault(r["race"], []).append(r["turn"])
    return turns


def followed_wrong(styles, race, how):
    """What is wrong with the charts' styles while race is followed (nothing: all is right)."""
    wrong = [] if sorted(styles) == ["places", "scores"] else [f"{how}: charts {sorted(styles)}"]
    for chart, races in styles.items():
        mine = races.get(str(race))
        if mine is None:
            wrong.append(f"{how}: the {chart} chart has no race {race}")
            continue
        if mine[0] != 1:
            wrong.append(f"{how}: race {race} has opacity {mine[0]} in the {chart} chart")
        for other, (opacity, width) in races.items():
            if other == str(race):
                continue
            if opacity > 0.35:
                wrong.append(f"{how}: race {other} has opacity {opacity} in the {chart} chart "
                             f"while race {race} is followed")
            if width is not None and mine[1] is not None and not mine[1] > width:
                wrong.append(f"{how}: race {race}'s lines are {mine[1]} wide in the {chart} "
                             f"chart, race {other}'s {width}")
    return wrong


def plain_wrong(styles, how):
    """What is wrong with the charts' styles while no race is followed."""
    wrong = [] if sorted(styles) == ["places", "scores"] else [f"{how}: charts {sorted(styles)}"]
    for chart, races in styles.items():
        widths = {width for _, width in races.values() if width is not None}
        faded = [race for race, (opacity, _) in races.items() if opacity != 1]
        if faded or len(widths) > 1:
            wrong.append(f"{how}: in the {chart} chart races {faded} are faded, the lines "
                         f"{sorted(widths)} wide")
    return wrong


def check_following(driver, path, rows):
    """A legend link followed by a click, and by the keyboard (focus, Enter), draws its race's
    lines thicker and the others faded in both charts, and shows the charts; '#' clears it; with
    a mouse (the browser is started as one with it), pointing at a legend entry or at the end of a
    race's line does the same."""
    # Selenium only here, so that the test that imports this module skips where it is missing.
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    def styles_at_rest():
        # The pointer in the window's corner, off every race, so that only the target counts.
        rest = ActionBuilder(driver, duration=0)
        rest.pointer_action.move_to_location(0, 0)
        rest.perform()
        return driver.execute_script(STYLES)

    def hover(element):
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
        ActionChains(driver, duration=0).move_to_element(element).perform()
        return driver.execute_script(STYLES)

    turns = lines_of(rows)
    # The race with the most points, which has a line where any race has one.
    race = max(sorted(turns), key=lambda r: len(turns[r]))
    link = f'ul.legend li[data-race="{race}"] a[href="#race-{race}"]'
    failures = []
    # The page as the caller opened it first; opened again where a step has followed a race.
    if not driver.find_elements(By.CSS_SELECTOR, link):
        return [f"no legend link {link}"]
    failures += plain_wrong(styles_at_rest(), "as opened")
    driver.find_element(By.CSS_SELECTOR, link).click()
    failures += followed_wrong(styles_at_rest(), race, "clicked")
    top = driver.execute_script(
        "const r = document.querySelector('svg.chart').getBoundingClientRect();"
        "return [r.top, window.innerHeight];")
    if not 0 <= top[0] < top[1]:
        failures.append(f"following race {race} leaves the first chart at {top[0]:.0f} px of a "
                        f"window {top[1]} px high")
    clear = driver.find_elements(By.CSS_SELECTOR, '.charts a[href="#"]')
    if not clear or clear[0].text.strip() != "all races":
        failures.append("no link 'all races' to # by the charts")
    else:
        clear[0].click()
        failures += plain_wrong(styles_at_rest(), "'all races' clicked")

    driver.get("file://" + path)
    driver.execute_script("document.querySelector(arguments[0]).focus()", link)
    focused = driver.switch_to.active_element
    if not (focused.get_attribute("href") or "").endswith(f"#race-{race}"):
        failures.append(f"the legend link of race {race} takes no focus")
    else:
        focused.send_keys(Keys.ENTER)
        failures += followed_wrong(styles_at_rest(), race, "Enter pressed")

    driver.get("file://" + path)
    failures += followed_wrong(
        hover(driver.find_element(By.CSS_SELECTOR, f'ul.legend li[data-race="{race}"]')), race,
        "legend entry hovered")
    # A line's end label, which no other race's line or label covers, stands for its line.
    label = driver.find_element(By.CSS_SELECTOR, "svg.chart g.race > text")
    labelled = int(label.find_element(By.XPATH, "..").get_attribute("data-race"))
    failures += followed_wrong(hover(label), labelled, "end label hovered")
    failures += plain_wrong(styles_at_rest(), "pointer moved off")
    return failures


def check_text_sizes(driver):
    """Every chart text at least 11 CSS px high: its box and its font as drawn."""
    texts = driver.execute_script(TEXTS)
    if not texts:
        return ["no chart text"]
    return [f"'{text}' is {height:.1f} px high, its font {size:.1f} px"
            for text, height, size in texts if height < 11 or size < 11]


def check_end_labels(driver, rows):
    """A label for each race of the last turn in each chart, every one inside its chart."""
    last = rows[-1]["turn"]
    expected = sorted(str(r["race"]) for r in rows if r["turn"] == last)
    charts = driver.execute_script(END_LABELS)
    failures = [] if len(charts) == 2 else [f"{len(charts)} charts"]
    for chart, labels in charts:
        if sorted(race for race, *_ in labels) != expected:
            failures.append(f"the {chart} chart labels races "
                            f"{sorted(race for race, *_ in labels)}, the last turn's {expected}")
        for race, text, *room in labels:
            if min(room) < -0.5:
                failures.append(f"the {chart} chart's label '{text}' of race {race} stands "
                                f"outside it by {-min(room):.1f} px")
    return failures


def checks(driver, path, rows, width, scheme, wanted):
    """{check: failures} of the page's charts at the window's width and in its colour scheme,
    rows those of its charts' turns, of the checks that wanted(check) names: following at a
    desktop's width in light (the styles that it checks are the same in dark), the text's size
    at a phone's, the labels at both."""
    found = {}
    if wanted("end labels"):
        found["end labels"] = check_end_labels(driver, rows)
    if width >= 1000 and scheme == "light" and wanted("following"):
        found["following"] = check_following(driver, path, rows)
    elif width < 1000 and wanted("chart text"):
        found["chart text"] = check_text_sizes(driver)
    return found


def breakages(restyled):
    """(what, check, breakage) of pages broken in one way; restyled(page, change) changes the
    page's style sheet and gives its policy the new hash."""
    def label_moved(page):
        key = page.index('class="key"')
        at = re.compile(r'<text x="(\d+)"').search(page, key)
        return page[:at.start(1)] + str(int(at.group(1)) + 300) + page[at.end(1):]
    return [
        ("no thicker lines for a followed race", "following",
         lambda p: restyled(p, lambda s: s.replace("{stroke-width:4}", "{stroke-width:2}"))),
        ("no faded races while one is followed", "following",
         lambda p: restyled(p, lambda s: s.replace("{opacity:0.3}", "{opacity:1}"))),
        ("no rules for a pointer", "following",
         lambda p: restyled(p, lambda s: s.replace("@media (hover:hover){", "@media (hover:none){"))),
        ("legend names without links", "following",
         lambda p: re.sub(r'<a href="#race-\d+">(.*?)</a>', r"\1", p)),
        ("charts that shrink with the screen", "chart text",
         lambda p: restyled(p, lambda s: s.replace("min-width:624px", "min-width:0"))),
        ("an end label past its chart's edge", "end labels", label_moved),
    ]
