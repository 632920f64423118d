#!/usr/bin/env python3
"""Loads the QA report of real runs in headless chromium and checks the page
the browser built.

usage: tests/report_in_browser.py KESTRIN SOURCE_DIR

For the example year (examples/lcd) and the LCD CSV samples
(examples/lcd-csv), each copied into a temporary directory and converted by
KESTRIN, chromium's rendered DOM (--dump-dom) must show one temperature and
one humidity line of 24 points for each month the table wrote, a legend entry
for each, the other months named under the charts and in the outcome, and
grids whose cells are the values of KESTRIN.Output.CSV; and chromium must log
no console message while it renders the page. For the Atlanta sample at the
default coverage and a partial year whose short hours are filled
(tests/fixtures-csv), the coverage map must mark exactly the hours below the
days needed and the filled hours, and the outcome must name the same hours.

Exits 77 (a skip for ctest) with a message where chromium is not installed,
unless KESTRIN_REQUIRE_CHROMIUM=1 (CI), where that fails the test.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]
SKIP = 77


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def render(chromium, page, profile):
    """The DOM chromium built from `page`, and the console lines it logged."""
    args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
            "--dump-dom", "file://" + page]
    run = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise AssertionError("chromium failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
    # Chromium logs each console message of the page as "INFO:CONSOLE:1] ..."
    # (older versions: "CONSOLE(1)").
    console = [line for line in run.stderr.splitlines() if re.search(r":CONSOLE[:(]", line)]
    return run.stdout, console


class Dom(html.parser.HTMLParser):
    """What the checks read from the rendered page."""

    def __init__(self):
        super().__init__()
        self.stack = []          # open elements: (tag, attrs)
        self.lines = {}          # chart id -> [(series, point count)]
        self.legend = {}         # chart id -> [series]
        self.captions = {}       # chart id -> text
        self.grids = {}          # grid id -> rows of cell texts
        self.left_out = []       # months named in the outcome's list
        self.item_texts = {}     # list class -> {data-month: text} (left-out, filled)
        self.cells = []          # coverage map, row by row: [label, marked]
        self.scripts = 0
        self._text = None

    def _inside(self, key, value):
        for tag, attrs in reversed(self.stack):
            if attrs.get(key) == value:
                return True
        return False

    def _chart(self):
        for chart in ("temperature-chart", "humidity-chart"):
            if self._inside("id", chart):
                return chart
        return None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        # The dumped DOM closes every SVG element; HTML's void elements have
        # no end tag.
        if tag not in ("meta", "br", "img", "hr", "input", "link"):
            self.stack.append((tag, attrs))
        if tag == "script":
            self.scripts += 1
        chart = self._chart()
        if tag == "polyline" and chart and attrs.get("class") == "series":
            points = attrs.get("points", "").split()
            self.lines.setdefault(chart, []).append((attrs.get("data-series"), len(points)))
        if tag == "g" and chart and attrs.get("class") == "legend-entry":
            self.legend.setdefault(chart, []).append(attrs.get("data-series"))
        if tag == "figcaption" and chart:
            self._text = ["caption", chart, ""]
        grid = "temperature-grid" if self._inside("id", "temperature-grid") else (
            "humidity-grid" if self._inside("id", "humidity-grid") else None)
        if grid and tag == "tr":
            self.grids.setdefault(grid, []).append([])
        if grid and tag == "td":
            self._text = ["cell", grid, ""]
        if tag == "li" and self._inside("class", "left-out"):
            self.left_out.append(attrs.get("data-month"))
        for kind in ("left-out", "filled"):
            if tag == "li" and self._inside("class", kind):
                self._text = ["item", (kind, attrs.get("data-month")), ""]
        if self._inside("id", "coverage-map"):
            if tag == "rect" and attrs.get("class") == "cell":
                self.cells.append(["", False])
            if tag == "title" and self.stack[-2][0] == "rect":
                self._text = ["label", None, ""]
            if tag == "path" and attrs.get("class") == "mark" and self.cells:
                self.cells[-1][1] = True

    def handle_endtag(self, tag):
        if self._text and tag in ("figcaption", "td", "li", "title"):
            kind, where, text = self._text
            if kind == "caption":
                self.captions[where] = text
            elif kind == "item":
                self.item_texts.setdefault(where[0], {})[where[1]] = text
            elif kind == "label":
                self.cells[-1][0] = text
            else:
                self.grids[where][-1].append(text)
            self._text = None
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def handle_data(self, data):
        if self._text:
            self._text[2] += data


def read_table(path):
    """(monthID, temperature, humidity) of each row of KESTRIN.Output.CSV, as written."""
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    rows = []
    for line in lines[1:]:
        if not line:
            continue
        fields = [x.strip() for x in line.split(",")]
        rows.append((int(fields[0]), fields[3], fields[4]))
    return rows


def check_report(chromium, directory, profile, label):
    page = os.path.join(directory, "KESTRIN.Report.html")
    dom_text, console = render(chromium, page, profile)
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append("%s: %s" % (label, what))

    expect(not console, "console messages while rendering: %s" % console)
    dom = Dom()
    dom.feed(dom_text)
    table = read_table(os.path.join(directory, "KESTRIN.Output.CSV"))
    expect(len(table) == 288, "the table has %d rows" % len(table))
    written = ["%02d" % m for m in range(1, 13) if table[(m - 1) * 24][0] == m]
    missing = ["%02d" % m for m in range(1, 13) if "%02d" % m not in written]
    expect(dom.scripts == 0, "the page holds a script")
    for chart in ("temperature-chart", "humidity-chart"):
        lines = dom.lines.get(chart, [])
        expect([s for s, _ in lines] == written,
               "%s lines %s, months written %s" % (chart, [s for s, _ in lines], written))
        expect(all(n == 24 for _, n in lines), "%s point counts %s" % (chart, lines))
        expect(dom.legend.get(chart) == written,
               "%s legend %s, months written %s" % (chart, dom.legend.get(chart), written))
        want = ", ".join("%s %s" % (m, MONTHS[int(m) - 1]) for m in missing) or "none"
        expect(dom.captions.get(chart) == "Months left out: %s." % want,
               "%s caption %r, want %r" % (chart, dom.captions.get(chart), want))
    expect(dom.left_out == missing, "outcome names %s as left out, want %s" % (dom.left_out, missing))
    for grid, column in (("temperature-grid", 1), ("humidity-grid", 2)):
        rows = [r for r in dom.grids.get(grid, []) if r]
        cells = [c for r in rows for c in r]
        want = [row[column] for row in table]
        expect(len(rows) == 12 and all(len(r) == 24 for r in rows),
               "%s is not 12 x 24: %s" % (grid, [len(r) for r in rows]))
        expect(cells == want, "%s differs from the table: first difference at row %s" % (
            grid, next((i for i, (a, b) in enumerate(zip(cells, want)) if a != b), len(cells))))
    return written, dom, failures


def hours_named(text):
    """The hours a list item names after its last colon: "...: 18 (21), 19 (21)"
    or "01 January: hours 05, 06 (humidity)"."""
    return sorted({int(h) for h in re.findall(r"(?<![\d(])(\d\d)(?![\d)])", text.rsplit(":", 1)[1])})


def check_coverage(dom, label, short, filled):
    """The coverage map marks exactly the hours below the days needed
    (`short`: month -> hours of the months left out) and the filled hours
    (`filled`, which were below the days needed too), and the outcome's
    lists name the same hours."""
    failures = []
    if len(dom.cells) != 12 * 24:
        return ["%s: the coverage map has %d cells, not 288" % (label, len(dom.cells))]
    marked = {}
    for i, (cell_label, mark) in enumerate(dom.cells):
        if mark:
            marked.setdefault("%02d" % (i // 24 + 1), []).append(i % 24 + 1)
        below = "below the days needed" in cell_label
        month, hour = "%02d" % (i // 24 + 1), i % 24 + 1
        if below != (hour in short.get(month, []) + filled.get(month, [])):
            failures.append("%s: cell %s hour %02d says %r" % (label, month, hour, cell_label))
        if cell_label.endswith(", filled") != (hour in filled.get(month, [])):
            failures.append("%s: cell %s hour %02d says %r" % (label, month, hour, cell_label))
    want = {m: sorted(set(short.get(m, []) + filled.get(m, []))) for m in set(short) | set(filled)}
    if marked != want:
        failures.append("%s: marked cells %s, want %s" % (label, marked, want))
    for kind, months in (("left-out", short), ("filled", filled)):
        items = dom.item_texts.get(kind, {})
        for month, hours in months.items():
            named = hours_named(items.get(month, ":"))
            if named != hours:
                failures.append("%s: the %s item of %s names hours %s, want %s (%r)" %
                                (label, kind, month, named, hours, items.get(month)))
        extra = sorted(m for m in items if m not in months and kind == "filled")
        if extra:
            failures.append("%s: filled values named for months %s" % (label, extra))
    return failures


def run(kestrin, args, cwd):
    done = subprocess.run([kestrin] + args, capture_output=True, text=True, cwd=cwd, timeout=120)
    if done.returncode != 0:
        raise AssertionError("%s %s ended with %d: %s" % (kestrin, args, done.returncode, done.stderr))
    return done.stderr


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    kestrin, source = os.path.abspath(argv[1]), argv[2]
    chromium = find_chromium()
    if chromium is None:
        message = ("chromium is not installed, so the report cannot be loaded in a browser; "
                   "bash scripts/install-deps.sh installs it")
        if os.environ.get("KESTRIN_REQUIRE_CHROMIUM") == "1":
            print("FAIL: " + message)
            return 1
        print("SKIP: " + message)
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory(prefix="kestrin-report-") as tmp:
        profile = os.path.join(tmp, "profile")
        os.mkdir(profile)

        # The console check must see a page's console: a page that logs one.
        probe = os.path.join(tmp, "probe.html")
        with open(probe, "w") as f:
            f.write("<!DOCTYPE html><p>probe</p><script>console.error('probe error')</script>")
        _, console = render(chromium, probe, profile)
        if not any("probe error" in line for line in console):
            failures.append("chromium's console lines are not seen: the console check is blind")

        year = os.path.join(tmp, "year")
        shutil.copytree(os.path.join(source, "examples", "lcd"), year)
        err = run(kestrin, ["--lcd-dir", year, "--zone", "191530"], tmp)
        if "; report: %s/KESTRIN.Report.html" % year not in err:
            failures.append("the summary does not name the report: %s" % err)
        written, _, found = check_report(chromium, year, profile, "example year")
        failures += found
        if len(written) != 12:
            failures.append("example year: %d months written, not 12" % len(written))

        samples = os.path.join(source, "examples", "lcd-csv")
        fixtures = os.path.join(source, "tests", "fixtures-csv")
        # Runs that leave months out; for the last two, the hours below the
        # days needed and the hours filled, as their files give them: the
        # Atlanta sample ends on 2020-02-22 at 16:52, so February's hours 18
        # to 24 have 21 days (22 needed at the default coverage); the partial
        # year's January lacks hour 05 on every day but its neighbours have
        # it, its February lacks hour 10's humidity and hours 21-24, and its
        # May has one day.
        cases = (
            (samples, "lincoln-2023-v2-partial.csv", [], None, None, None),
            (samples, "atlanta-2020-v1-partial.csv", [], ["01"],
             {"02": list(range(18, 25))}, {}),
            (fixtures, "v1-partial-year.csv", ["--min-coverage", "5", "--fill-gaps", "1"],
             ["01", "03", "04"], {"02": [10, 21, 22, 23, 24], "05": list(range(1, 25))},
             {"01": [5]}),
        )
        for folder, name, extra, want_written, short, filled in cases:
            directory = os.path.join(tmp, name[:-4])
            os.mkdir(directory)
            shutil.copy(os.path.join(folder, name), directory)
            run(kestrin, ["--lcd-csv", os.path.join(directory, name), "--zone", "131210"] + extra,
                tmp)
            written, dom, found = check_report(chromium, directory, profile, name)
            failures += found
            if not (0 < len(written) < 12):
                failures.append("%s: %d months written; the sample leaves months out" %
                                (name, len(written)))
            if want_written is not None:
                if written != want_written:
                    failures.append("%s: months written %s, want %s" % (name, written, want_written))
                failures += check_coverage(dom, name, short, filled)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("the reports of the example year and of three LCD CSV runs render as written")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
