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
no console message while it renders the page. The verdict must come right
under the title and name the months left out; the month counts and the units
check must be the log's; each filled value must be listed with the hours the
log says it was filled from, ringed in its chart and of class "filled" in its
grid. For the Atlanta sample at the default coverage and a partial year whose
short hours are filled (tests/fixtures-csv), the coverage map must cross
exactly the short hours of the months left out and ring exactly the filled
hours, print the days of each cell, and the outcome must name the same hours.
The example year's station must be named as header line 4 names it. Each
partial year must print (--print-to-pdf) on two Letter and on two A4 pages.
For a station whose name has no blank, read from a directory whose name has
one, the page must not be wider than the window, the name must wrap in its
cell, and the repeat command must take more than one line, with each argument
that fits on a line kept on one.

Exits 77 (a skip for ctest) with a message where chromium is not installed,
unless KESTRIN_REQUIRE_CHROMIUM=1 (CI), where that fails the test.
"""
import html
import html.parser
import json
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


def chromium_for_test():
    """(chromium's path, None), or (None, the test's exit status) where it is
    missing: SKIP, or 1 where the test must run (KESTRIN_REQUIRE_CHROMIUM=1)."""
    chromium = find_chromium()
    if chromium is not None:
        return chromium, None
    message = ("chromium is not installed, so the report cannot be loaded in a browser; "
               "bash scripts/install-deps.sh installs it")
    if os.environ.get("KESTRIN_REQUIRE_CHROMIUM") == "1":
        print("FAIL: " + message)
        return None, 1
    print("SKIP: " + message)
    return None, SKIP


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
        self.left_out = []       # months named in the outcome's list (runs expanded)
        self.item_texts = {}     # list class -> {data-month: text} (left-out)
        self.filled_items = []   # (data-month, data-hour, text) of the filled values' list
        self.cells = []          # coverage map, row by row: [label, crossed, ringed, days text]
        self.grid_filled = {}    # grid id -> [(row, column)] of the cells of class "filled"
        self.marked_points = {}  # chart id -> [series] of each ringed point, in order
        self.verdict = None      # the text of p#verdict
        self.body_children = []  # the tags and ids of the elements right under <body>
        self.counts = []         # rows of the month counts: [data-month, numbers...]
        self.facts = {}          # th -> td text of the facts table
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
        chart = self._chart()
        # The dumped DOM closes every SVG element; HTML's void elements have
        # no end tag.
        if self.stack and self.stack[-1][0] == "body":
            self.body_children.append(attrs.get("id") or tag)
        if tag not in ("meta", "br", "img", "hr", "input", "link"):
            self.stack.append((tag, attrs))
        if tag == "p" and attrs.get("id") == "verdict":
            self._text = ["verdict", None, ""]
        if tag == "tr" and attrs.get("data-month") and self._inside("id", "month-counts"):
            self.counts.append([attrs["data-month"]])
        if tag == "td" and self._inside("id", "month-counts") and self.counts:
            self._text = ["count", None, ""]
        if tag in ("th", "td") and self._inside("class", "facts"):
            self._text = ["fact-" + tag, None, ""]
        if tag == "circle" and chart and attrs.get("class") == "marked-point":
            self.marked_points.setdefault(chart, []).append(attrs.get("data-series"))
        if tag == "script":
            self.scripts += 1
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
            if "filled" in attrs.get("class", "").split():
                rows = self.grids[grid]  # the header row has no td
                row = sum(1 for r in rows[:-1] if r)
                self.grid_filled.setdefault(grid, []).append((row, len(rows[-1])))
        if tag == "li" and self._inside("class", "left-out"):
            first = int(attrs.get("data-month"))
            last = int(attrs.get("data-to") or first)
            self.left_out += ["%02d" % m for m in range(first, last + 1)]
            self._text = ["item", ("left-out", attrs.get("data-month")), ""]
        if tag == "li" and self._inside("class", "filled"):
            self.filled_items.append([attrs.get("data-month"), attrs.get("data-hour"), ""])
            self._text = ["filled", None, ""]
        if self._inside("id", "coverage-map"):
            if tag == "rect" and attrs.get("class") == "cell":
                self.cells.append(["", False, False, ""])
            if tag == "title" and self.stack[-2][0] == "rect":
                self._text = ["label", None, ""]
            if tag == "path" and attrs.get("class") == "mark" and self.cells:
                self.cells[-1][1] = True
            if tag == "rect" and attrs.get("class") == "ring" and self.cells:
                self.cells[-1][2] = True
            if tag == "text" and attrs.get("class") == "cell-text":
                self._text = ["days", None, ""]

    def handle_endtag(self, tag):
        if self._text and tag in ("figcaption", "td", "th", "li", "title", "p", "text"):
            kind, where, text = self._text
            if kind == "caption":
                self.captions[where] = text
            elif kind == "item":
                self.item_texts.setdefault(where[0], {})[where[1]] = text
            elif kind == "filled":
                self.filled_items[-1][2] = text
            elif kind == "label":
                self.cells[-1][0] = text
            elif kind == "days":
                self.cells[-1][3] = text
            elif kind == "verdict":
                self.verdict = text
            elif kind == "count":
                self.counts[-1].append(int(text))
            elif kind == "fact-th":
                self._fact = text
            elif kind == "fact-td":
                self.facts[self._fact] = text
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
    # The verdict comes right under the title and says in words what the
    # table lacks.
    expect(dom.body_children[:2] == ["h1", "verdict"],
           "the page starts %s, not with the title and the verdict" % dom.body_children[:3])
    verdict = dom.verdict or ""
    if written == ["%02d" % m for m in range(1, 13)]:
        expect(verdict.startswith("Complete: all 12 months are in the table."),
               "verdict %r for a complete table" % verdict)
    else:
        expect(verdict.startswith("Incomplete: %d of 12 months are in the table; left out: "
                                  % len(written)), "verdict %r, %d months written" % (verdict, len(written)))
        named = verdict.split("left out: ", 1)[-1].split(".", 1)[0]
        for m in missing:
            # A month is named, or falls within a run "March to December".
            runs = re.findall(r"(\w+) to (\w+)", named)
            inside = any(MONTHS.index(a) < int(m) - 1 <= MONTHS.index(b) for a, b in runs)
            expect(MONTHS[int(m) - 1] in named or inside,
                   "verdict %r does not name %s among the months left out" % (verdict, m))
        expect("MOVES" in verdict and "monthID 0" in verdict,
               "verdict %r does not say what MOVES makes of the months left out" % verdict)
    # The months the reports fell in, with the counts the log gives.
    log = read_log(os.path.join(directory, "KESTRIN.Logging.CSV"))
    want_counts = [[m] + [int(n) for n in numbers] for m, *numbers in re.findall(
        r"^Month (\d\d): (\d+) FM-15 Reports; Temperature (\d+) Used, (\d+) Suspect, (\d+) "
        r"Missing; Humidity (\d+) Used, (\d+) Suspect, (\d+) Missing$", log, re.M)]
    expect(dom.counts == want_counts, "printed counts %s, the log's %s" % (dom.counts, want_counts))
    units = re.search(r"^Units Check: (\d+) FM-15 Reports with Temperature, Dew Point and Humidity"
                      r"(?:; Median Humidity Difference ([\d.]+) Points as Degrees F, ([\d.]+) as "
                      r"Degrees C)?", log, re.M)
    printed = dom.facts.get("Units check")
    if units is None:
        expect(printed is None, "a units check %r the log does not have" % printed)
    else:
        want = "%s FM-15 reports with temperature, dew point and humidity" % units.group(1)
        if units.group(2):
            want += "; median humidity difference %s points as degrees F, %s as degrees C" % (
                units.group(2), units.group(3))
        expect(printed is not None and printed.startswith(want),
               "units check %r, the log's figures %r" % (printed, units.group(0)))
    # Each value filled, as the log gives it: the hour and the hours it was
    # filled from.
    want_filled = [("%s" % m, h, kind.lower(), before, after) for m, h, kind, before, after in re.findall(
        r"^Month (\d\d) Hour (\d\d) (Temperature|Humidity) on .*: Filled with [\d.-]+ from "
        r"Hour (\d\d) \([\d.-]+\) and Hour (\d\d)", log, re.M)]
    got_filled = []
    for month, hour, text in dom.filled_items:
        found = re.search(r": (temperature|humidity) .*, from hour (\d\d) \(.*\) and hour (\d\d) ",
                          text)
        got_filled.append((month, hour) + (found.groups() if found else (text, "", "")))
    expect(got_filled == want_filled, "filled values %s, the log's %s" % (got_filled, want_filled))
    for chart, kind in (("temperature-chart", "temperature"), ("humidity-chart", "humidity")):
        want = [m for m, _, k, _, _ in want_filled if k == kind]
        expect(dom.marked_points.get(chart, []) == want,
               "%s rings %s, filled %s" % (chart, dom.marked_points.get(chart), want))
    for grid, column in (("temperature-grid", 1), ("humidity-grid", 2)):
        rows = [r for r in dom.grids.get(grid, []) if r]
        cells = [c for r in rows for c in r]
        want = [row[column] for row in table]
        expect(len(rows) == 12 and all(len(r) == 24 for r in rows),
               "%s is not 12 x 24: %s" % (grid, [len(r) for r in rows]))
        expect(cells == want, "%s differs from the table: first difference at row %s" % (
            grid, next((i for i, (a, b) in enumerate(zip(cells, want)) if a != b), len(cells))))
    for grid, kind in (("temperature-grid", "temperature"), ("humidity-grid", "humidity")):
        want = sorted((int(m) - 1, int(h) - 1) for m, h, k, _, _ in want_filled if k == kind)
        got = sorted(dom.grid_filled.get(grid, []))
        expect(got == want, "%s cells of class filled %s, filled %s" % (grid, got, want))
    return written, dom, failures


def read_log(path):
    with open(path, newline="") as f:
        return "\n".join(line.rstrip() for line in f.read().split("\r\n"))


def hours_named(text):
    """The hours a list item names after its last colon: "...: 18 (21), 19 (21)",
    "...: 18-24 (21)"."""
    hours = set()
    for first, last in re.findall(r"(?<![\d(])(\d\d)(?:-(\d\d))?(?![\d)])", text.rsplit(":", 1)[1]):
        hours.update(range(int(first), int(last or first) + 1))
    return sorted(hours)


def check_coverage(dom, label, short, filled):
    """The coverage map crosses exactly the hours below the days needed of
    the months left out (`short`: month -> hours) and rings exactly the
    filled hours (`filled`, which were below the days needed too), never
    both; it prints in each cell of a month with reports the days its label
    gives; and the outcome's list names the same short hours."""
    failures = []
    if len(dom.cells) != 12 * 24:
        return ["%s: the coverage map has %d cells, not 288" % (label, len(dom.cells))]
    crossed, ringed = {}, {}
    for i, (cell_label, cross, ring, days) in enumerate(dom.cells):
        month, hour = "%02d" % (i // 24 + 1), i % 24 + 1
        if cross:
            crossed.setdefault(month, []).append(hour)
        if ring:
            ringed.setdefault(month, []).append(hour)
        below = "below the days needed" in cell_label
        if below != (hour in short.get(month, []) + filled.get(month, [])):
            failures.append("%s: cell %s hour %02d says %r" % (label, month, hour, cell_label))
        if cell_label.endswith(", filled") != (hour in filled.get(month, [])):
            failures.append("%s: cell %s hour %02d says %r" % (label, month, hour, cell_label))
        counted = re.search(r": (\d+) of \d+ days", cell_label)
        if (counted.group(1) if counted else "") != days:
            failures.append("%s: cell %s hour %02d prints %r, its label says %r" %
                            (label, month, hour, days, cell_label))
    if crossed != short:
        failures.append("%s: crossed cells %s, want the short hours %s" % (label, crossed, short))
    if ringed != filled:
        failures.append("%s: ringed cells %s, want the filled hours %s" % (label, ringed, filled))
    items = dom.item_texts.get("left-out", {})
    for month, hours in short.items():
        named = hours_named(items.get(month, ":"))
        if named != hours:
            failures.append("%s: the left-out item of %s names hours %s, want %s (%r)" %
                            (label, month, named, hours, items.get(month)))
    filled_named = {}
    for month, hour, _ in dom.filled_items:
        filled_named.setdefault(month, set()).add(int(hour))
    want = {m: set(h) for m, h in filled.items()}
    if filled_named != want:
        failures.append("%s: the filled values name hours %s, want %s" % (label, filled_named, want))
    return failures


def count_pages(pdf):
    """The pages of a PDF that chromium wrote: its /Type /Page objects."""
    with open(pdf, "rb") as f:
        return len(re.findall(rb"/Type\s*/Page(?![A-Za-z])", f.read()))


def print_pages(chromium, page, size, profile, tmp):
    """The pages that chromium prints `page` on, on paper of `size` (letter,
    A4): a copy of it that asks for that paper, printed to PDF."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if "</style>" not in text:
        raise AssertionError("%s has no style to add the paper size to" % page)
    copy = os.path.join(tmp, "print-%s.html" % size)
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace("</style>", "@page { size: %s; }\n</style>" % size, 1))
    pdf = os.path.join(tmp, "print-%s.pdf" % size)
    args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--no-pdf-header-footer", "--print-to-pdf=" + pdf,
            "file://" + copy]
    run = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if run.returncode != 0 or not os.path.exists(pdf):
        raise AssertionError("chromium could not print (%d): %s" % (run.returncode, run.stderr[-2000:]))
    return count_pages(pdf)


# Measures the laid-out page in the browser and leaves the figures, as JSON, in
# the body's data-layout attribute. Each argument of the repeat command gives
# the tops of the lines its text lies on and whether it would fit on one line
# of the command's box.
LAYOUT_SCRIPT = """<script>
const root = document.documentElement;
const box = document.querySelector("code.command");
const args = [...box.querySelectorAll("span.arg")].map(arg => {
  const range = document.createRange();
  range.selectNodeContents(arg);
  const tops = [...new Set([...range.getClientRects()].map(r => Math.round(r.top)))];
  const probe = document.createElement("span");
  probe.style.whiteSpace = "pre";
  probe.textContent = arg.textContent;
  box.appendChild(probe);
  const fits = probe.getBoundingClientRect().width <= box.parentElement.clientWidth;
  probe.remove();
  return {text: arg.textContent, tops: tops, fits: fits};
});
const name = [...document.querySelectorAll("table.facts tr")]
    .find(tr => tr.querySelector("th") && tr.querySelector("th").textContent === "Name")
    .querySelector("td");
const lineHeight = parseFloat(getComputedStyle(name).lineHeight) ||
    1.2 * parseFloat(getComputedStyle(name).fontSize);
document.body.dataset.layout = JSON.stringify({
  pageWidth: root.scrollWidth, windowWidth: root.clientWidth,
  nameOverflows: name.scrollWidth > name.clientWidth,
  nameLines: Math.round(name.getBoundingClientRect().height / lineHeight),
  commandLines: new Set(args.flatMap(a => a.tops)).size,
  args: args});
</script>"""


def measure_layout(chromium, page, profile, tmp):
    """What LAYOUT_SCRIPT finds in `page`, laid out in a window 800 pixels
    wide: a copy of the page with the script added."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if "</body>" not in text:
        raise AssertionError("%s has no body to add the measuring script to" % page)
    copy = os.path.join(tmp, "measure.html")
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", LAYOUT_SCRIPT + "</body>", 1))
    args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--window-size=800,1000", "--dump-dom",
            "file://" + copy]
    run = subprocess.run(args, capture_output=True, text=True, timeout=120)
    found = re.search(r'data-layout="([^"]*)"', run.stdout)
    if run.returncode != 0 or not found:
        raise AssertionError("chromium could not measure the page (%d): %s" %
                             (run.returncode, run.stderr[-2000:]))
    return json.loads(html.unescape(found.group(1)))


def check_layout(layout, label):
    """The page fits the window, the station's name wraps in its cell, and
    the repeat command breaks only between its arguments."""
    failures = []
    if layout["pageWidth"] > layout["windowWidth"]:
        failures.append("%s: the page is %d px wide in a window of %d" %
                        (label, layout["pageWidth"], layout["windowWidth"]))
    if layout["nameOverflows"] or layout["nameLines"] < 2:
        failures.append("%s: the station's name does not wrap in its cell (%d line(s), %s)" %
                        (label, layout["nameLines"],
                         "overflowing" if layout["nameOverflows"] else "inside"))
    if layout["commandLines"] < 2:
        failures.append("%s: the repeat command takes %d line(s); the case must wrap it" %
                        (label, layout["commandLines"]))
    kept = [a for a in layout["args"] if a["fits"]]
    if not any(" " in a["text"] for a in kept):
        failures.append("%s: no argument with a blank fits on a line; the case tests nothing" %
                        label)
    for a in kept:
        if len(a["tops"]) != 1:
            failures.append("%s: the argument %r is split over %d lines" %
                            (label, a["text"], len(a["tops"])))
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
    chromium, status = chromium_for_test()
    if chromium is None:
        return status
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
        # The page count must see pages: a page that prints on three.
        with open(probe, "w") as f:
            f.write("<!DOCTYPE html><style>p { break-after: page; }</style>"
                    "<p>one</p><p>two</p><p>three</p>")
        pages = print_pages(chromium, probe, "A4", profile, tmp)
        if pages != 3:
            failures.append("a page of three pages counts %d: the page count is blind" % pages)

        year = os.path.join(tmp, "year")
        shutil.copytree(os.path.join(source, "examples", "lcd"), year)
        err = run(kestrin, ["--lcd-dir", year, "--zone", "191530"], tmp)
        if "; report: %s/KESTRIN.Report.html" % year not in err:
            failures.append("the summary does not name the report: %s" % err)
        written, dom, found = check_report(chromium, year, profile, "example year")
        failures += found
        if len(written) != 12:
            failures.append("example year: %d months written, not 12" % len(written))
        # The station as header line 4 names it, and the units read.
        with open(os.path.join(year, "LCD_14933_201201.txt"), newline="") as f:
            line4 = f.read().split("\r\n")[3].strip('"').split()
        want = {"Station": line4[5], "Name": " ".join(line4[1:6]), "Units read": "degrees F"}
        got = {k: dom.facts.get(k) for k in want}
        if got != want:
            failures.append("example year: station facts %s, header line 4 gives %s" % (got, want))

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
            # A partial year prints on two pages of either paper.
            for size in ("letter", "A4"):
                pages = print_pages(chromium, os.path.join(directory, "KESTRIN.Report.html"), size,
                                    profile, tmp)
                if pages != 2:
                    failures.append("%s: the report prints on %d %s pages, not 2" % (name, pages, size))

        # A station whose name has no blank, from a directory whose name has
        # one: the two months of the v2 fixture under such a name.
        directory = os.path.join(tmp, "a b")
        os.mkdir(directory)
        with open(os.path.join(fixtures, "v2-two-months.csv"), encoding="utf-8") as f:
            fixture = f.read()
        long_name = "LINCOLNMUNICIPALAIRPORTWEATHERSTATIONOFLANCASTERCOUNTYNEBRASKAUNITEDSTATES"
        if '"LINCOLN AIRPORT, NE US"' not in fixture:
            failures.append("v2-two-months.csv no longer names LINCOLN AIRPORT, NE US")
        fixture = fixture.replace('"LINCOLN AIRPORT, NE US"', long_name)
        long_csv = os.path.join(directory, "long name.csv")
        with open(long_csv, "w", encoding="utf-8", newline="") as f:
            f.write(fixture)
        run(kestrin, ["--lcd-csv", long_csv, "--out-dir", directory, "--zone", "311090",
                      "--min-coverage", "1"], tmp)
        page = os.path.join(directory, "KESTRIN.Report.html")
        written, dom, found = check_report(chromium, directory, profile, "long station name")
        failures += found
        if dom.facts.get("Name") != long_name:
            failures.append("long station name: named %r" % dom.facts.get("Name"))
        failures += check_layout(measure_layout(chromium, page, profile, tmp), "long station name")
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("the reports of the example year and of three LCD CSV runs render as written, "
              "and the partial years print on two pages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
