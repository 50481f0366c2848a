"""The page as two outside checkers judge it, for standings_page_browser.py.

axe-core runs inside the page as Chromium shows it, in each view the browser test opens; the Nu
Html Checker reads the page files, all in one run, as its start takes seconds. Both come from the
repository's package-lock.json (`npm ci` at the repository's root), the checker run by Java.
"""

import functools
import json
import os
import re
import shutil
import subprocess
import urllib.parse

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
AXE_PACKAGE = os.path.join(ROOT, "node_modules", "axe-core")
AXE = os.path.join(AXE_PACKAGE, "axe.min.js")
VNU = os.path.join(ROOT, "node_modules", "vnu-jar", "build", "dist", "vnu.jar")
# WCAG 2.0 and 2.1 at levels A and AA, and axe's own best practices.
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"]
def missing():
    """What the outside checks need and this machine lacks, each as one installs it."""
    lacking = [] if shutil.which("java") else ["java (default-jre-headless)"]
    return lacking + [os.path.relpath(path, ROOT) + " (npm ci)" for path in (AXE, VNU)
                      if not os.path.isfile(path)]


# ---------------------------------------------------------------- axe-core

AXE_RUN = """
const done = arguments[arguments.length - 1];
axe.run(document, {runOnly: arguments[0], resultTypes: ['violations']})
  .then(result => done(result.violations.map(
          v => ({id: v.id, impact: v.impact, targets: v.nodes.map(n => n.target.join(' '))}))),
        error => done(String(error)));
"""


@functools.cache
def axe_package():
    """(the script, its version) of the axe-core package installed."""
    with open(AXE, encoding="utf-8") as script:
        source = script.read()
    with open(os.path.join(AXE_PACKAGE, "package.json"), encoding="utf-8") as package:
        return source, json.load(package)["version"]


def axe_violations(driver, rule=None):
    """The violations that axe finds on the page open in driver, by every rule of AXE_TAGS or by
    rule alone, each {id, impact, targets}; or the text of why it could not look."""
    source, version = axe_package()
    # The page's policy allows no script, and rightly: the DevTools protocol evaluates this one in
    # the page's own scope all the same, as a debugger would.
    driver.execute_cdp_cmd("Runtime.evaluate", {"expression": source})
    loaded = driver.execute_script("return window.axe ? window.axe.version : null")
    if loaded != version:
        return f"axe {version} is not in the page (it has {loaded!r})"
    only = ({"type": "tag", "values": AXE_TAGS} if rule is None
            else {"type": "rule", "values": [rule]})
    violations = driver.execute_async_script(AXE_RUN, only)
    return violations if isinstance(violations, list) else f"axe failed: {violations}"


def check_axe(driver, view, failures):
    """Adds to failures["axe"] each violation that axe finds on the page open in driver."""
    found = failures.setdefault("axe", [])
    violations = axe_violations(driver)
    if isinstance(violations, str):
        found.append(f"{view}: {violations}")
        return
    found += [f"{view}: {v['id']} ({v['impact']}) at {len(v['targets'])} nodes: "
              + ", ".join(v["targets"]) for v in violations]


# Pages broken in one way each, that axe must fail by one rule in the views named and in no
# other view: (what, change, rule, views); restyled(page, change) changes the page's style
# sheet and its hash.
AXE_BREAKAGES = [
    ("no language", lambda p, restyled: p.replace('<html lang="en">', "<html>", 1),
     "html-has-lang", {"1280 px light", "360 px light", "1280 px dark"}),
    # Where the muted text sinks into the ground of the dark scheme.
    ("faint muted text in dark",
     lambda p, restyled: restyled(p, lambda s: s.replace("--muted:#a8a8a8", "--muted:#3a3d43", 1)),
     "color-contrast", {"1280 px dark"}),
]


def axe_breakages_failed(driver, outdir, good_path, restyled, set_width, set_scheme, say):
    """Opens the page of good_path broken by each of AXE_BREAKAGES in each of the browser test's
    views; tells say what axe finds and gives whether a breakage went unseen."""
    with open(good_path, encoding="utf-8") as page:
        good = page.read()
    failed = False
    for number, (what, breakage, rule, views) in enumerate(AXE_BREAKAGES):
        broken = breakage(good, restyled)
        assert broken != good, what
        path = os.path.join(outdir, f"axe-broken-{number + 1}.html")
        with open(path, "w", encoding="utf-8") as out:
            out.write(broken)
        seen = set()
        for width, mobile, scheme in [(1280, False, "light"), (360, True, "light"),
                                      (1280, False, "dark")]:
            set_width(driver, width, mobile)
            set_scheme(driver, scheme)
            driver.get("file://" + path)
            view = f"{width} px {scheme}"
            violations = axe_violations(driver, rule)
            if isinstance(violations, str):
                failed = True
                say(f"FAIL: a page with {what}: {view}: {violations}")
                continue
            seen |= {view for v in violations if v["id"] == rule}
        if seen != views:
            failed = True
            say(f"FAIL: a page with {what} breaks axe's rule {rule} in {sorted(seen)}, "
                  f"not in {sorted(views)}")
        else:
            say(f"a page with {what} fails axe's rule {rule} in {sorted(views)}")
    return failed


# ---------------------------------------------------------------- the Nu Html Checker

# Each warning the checker gives on a good page: what it says, and why it stands.
EXPECTED_WARNINGS = [
    (r"^Inline style violates Content Security Policy \(meta tag\): blocked by .style-src. "
     r"directive \(missing .‘unsafe-inline’. or nonce/hash\)\.$",
     "the checker computes no hash of a style sheet: it flags any sheet under a style-src without "
     "'unsafe-inline'; Chromium applies the page's sheet by the hash its policy gives, and the "
     "console check fails a page whose sheet it blocks"),
]

# Pages broken in one way each, that the checker must fail: (what, the failure's first word,
# change).
NU_BREAKAGES = [
    ("a block in the heading", "error", lambda p: p.replace("<h1>", "<h1><div>x</div>", 1)),
    ("an identifier used twice", "error",
     lambda p: p.replace("<h1>", '<p id="twice">a</p><p id="twice">b</p><h1>', 1)),
    ("a section without a heading", "unexpected",
     lambda p: p.replace("<h1>", "<section><p>x</p></section><h1>", 1)),
]


def nu_started(outdir, pages):
    """The checker started on the pages, {name: path}, and beside them on one page broken by each
    of NU_BREAKAGES, which must fail: its start takes seconds, which the browser's checks fill.
    nu_checks_failed reads its report."""
    paths = list(pages.values())
    with open(paths[0], encoding="utf-8") as page:
        good = page.read()
    broken = {}
    for number, (what, kind, breakage) in enumerate(NU_BREAKAGES):
        path = os.path.join(outdir, f"nu-broken-{number + 1}.html")
        with open(path, "w", encoding="utf-8") as out:
            out.write(breakage(good))
        broken[path] = what, kind
    # --verbose names on standard output each file checked, as a file that is not there passes
    # unreported without it; the report goes to standard error.
    run = subprocess.Popen(["java", "-jar", VNU, "--format", "json", "--verbose"] + paths
                           + list(broken), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True)
    return run, pages, broken


def nu_findings(run, paths):
    """{path: [failure, ...]} of every path, from the checker's run: each error, each warning that
    EXPECTED_WARNINGS does not name, and a page that it did not check."""
    stdout, stderr = run.communicate()
    try:
        messages = json.JSONDecoder().raw_decode(stderr[stderr.index("{"):])[0]["messages"]
    except (ValueError, KeyError):
        return {path: [f"the checker gave no report (exit status {run.returncode}): "
                       f"{stderr.strip()[:300]}"] for path in paths}
    checked = set(stdout.splitlines())
    found = {path: [] if path in checked else ["unchecked: the checker did not read it"]
             for path in paths}
    for m in messages:
        path = urllib.parse.unquote(m.get("url", "").removeprefix("file:"))
        where = f"line {m.get('lastLine', '?')}: {m['message']}"
        if m["type"] != "info":
            found.setdefault(path, []).append(f"{m['type']}: {where}")
        elif not any(re.search(pattern, m["message"]) for pattern, _ in EXPECTED_WARNINGS):
            found.setdefault(path, []).append(f"unexpected {m.get('subType', 'note')}: {where}")
    return found


def nu_checks_failed(started):
    """Reads the report of the checker that nu_started started; prints what it finds and says
    whether anything failed: a good page with a finding, or a broken one without its own."""
    run, pages, broken = started
    paths = list(pages.values())
    found = nu_findings(run, paths + list(broken))
    failed = False
    # A message that names no page given, which would otherwise pass unseen.
    for path in sorted(set(found) - set(paths) - set(broken)):
        for failure in found[path]:
            failed = True
            print(f"FAIL {path!r}: nu checker: {failure}")
    for name, path in pages.items():
        for failure in found[path]:
            failed = True
            print(f"FAIL {name}: nu checker: {failure}")
        print(f"{name}: {'failed' if found[path] else 'passed'} the Nu Html Checker")
    for path, (what, kind) in broken.items():
        seen = [failure for failure in found[path] if failure.startswith(kind)]
        if not seen:
            failed = True
            print(f"FAIL: a page with {what} gives the Nu Html Checker no {kind} finding: "
                  f"{found[path]}")
        else:
            print(f"a page with {what} fails the Nu Html Checker: {seen[0][:120]}")
    return failed
