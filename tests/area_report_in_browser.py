#!/usr/bin/env python3
"""Loads the area report of test areas in headless chromium and checks the
page the browser built against the area it was written for.

usage: tests/area_report_in_browser.py KESTRIN_AREA_REPORT_PAGE KESTRIN SOURCE_DIR

The program (tests/area_report_page.cc) writes KESTRIN.Area.html from a
description of an area run. For a test area of five counties (three around
Hartsfield-Jackson, DeKalb taking March from a second station and leaving
December out, Lancaster NE from Lincoln, and Douglas KS that no station
reached) and for every county of Georgia, chromium's rendered DOM
(--dump-dom) must show one county shape per county, one point per station,
a solid line from each county with a station to that station's point and a
dashed one to each other station that gave it a month, none from a county
that no station reached, and a table whose rows are the counties in order,
each with its station, months, pressure and outcome as the description gives
them (text with markup in it comes back as the same text). The verdict must
come right under the title; chromium must log no console message; the page
must hold no script. The test area must print (--print-to-pdf) on one Letter
and one A4 page, Georgia on at most five.

Then KESTRIN itself runs over a copy of the samples (examples/lcd-csv) for
Fulton, Lancaster NE, Jackson MO, Clayton and DeKalb (exit status 6: Jackson
County gets no table), and the KESTRIN.Area.html it wrote must agree with its
logs: one shape per zone given, Jackson County's marked as reached by no
station; one point per station that gave a county a month (none for the
Valdez sample, which gave none); a line from each county with a table to its
station; and a row per zone in the order given whose station, distance,
months, pressure and outcome are those of KESTRIN.Area.Logging.CSV and of the
county's own ZONE/KESTRIN.Logging.CSV (which must tell the same station and
months). As the README's worked example says, Atlanta's station serves the
three Georgia counties, Lincoln's Lancaster County, and Jackson County's
nearest is Lincoln's, 265.5 km away. No script, no console message, and at
most two Letter or A4 pages.

Exits 77 (a skip for ctest) with a message where chromium is not installed,
unless KESTRIN_REQUIRE_CHROMIUM=1 (CI), where that fails the test.
"""
import glob
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_in_browser import chromium_for_test, print_pages, render  # noqa: E402

ATLANTA, PEACHTREE, LINCOLN = "72219013874", "72219653863", "72551014939"
EVIL = "<b>no</b> station & \"quotes\" 'here'"


class Area:
    """The description of an area run that the program reads."""

    def __init__(self, name):
        self.name = name
        self.stations = []  # (id, name, lat, lon)
        self.counties = []  # dicts: zone, station, station_name, km, months, inhg, outcome

    def county(self, zone, station, station_name, km, inhg, outcome, months=None):
        self.counties.append(dict(zone=zone, station=station, station_name=station_name, km=km,
                                  months=months or [station] * 12, inhg=inhg, outcome=outcome,
                                  pressure="not available" if inhg is None else "%.2f inHg" % inhg))

    def points(self):
        """The stations drawn as points: every station described."""
        return sorted(s[0] for s in self.stations)

    def write(self, path):
        with open(path, "w", encoding="utf-8") as f:
            f.write("area\t%s\n" % self.name)
            for s in self.stations:
                f.write("station\t%s\t%s\t%s\t%s\n" % s)
            for c in self.counties:
                f.write("county\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n" % (
                    c["zone"], c["station"], c["station_name"], c["km"], ",".join(c["months"]),
                    "-" if c["inhg"] is None else c["inhg"], c["outcome"]))


class Dom(html.parser.HTMLParser):
    """What the checks read from the rendered page."""

    def __init__(self):
        super().__init__()
        self.stack = []
        self.shapes = []     # (data-zone, class) of each county path
        self.stations = {}   # data-station -> (cx, cy)
        self.station_classes = {}  # data-station -> class of its group
        self.links = []      # (data-zone, data-station, class, x2, y2)
        self.rows = []       # {"zone", "months", cells by class}
        self.body_children = []
        self.verdict = None
        self.scripts = 0
        self._text = None

    def _inside(self, key, value):
        return any(attrs.get(key) == value for _, attrs in self.stack)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if self.stack and self.stack[-1][0] == "body":
            self.body_children.append(attrs.get("id") or tag)
        if tag not in ("meta", "br", "img", "hr", "input", "link"):
            self.stack.append((tag, attrs))
        classes = attrs.get("class", "").split()
        if tag == "script":
            self.scripts += 1
        if tag == "p" and attrs.get("id") == "verdict":
            self._text = ["verdict", ""]
        if tag == "path" and "county" in classes:
            self.shapes.append((attrs.get("data-zone"), attrs.get("class")))
        if tag == "circle" and len(self.stack) > 1 and "station" in self.stack[-2][1].get(
                "class", "").split():
            self.stations[self.stack[-2][1]["data-station"]] = (attrs["cx"], attrs["cy"])
            self.station_classes[self.stack[-2][1]["data-station"]] = self.stack[-2][1]["class"]
        if tag == "line" and "link" in classes:
            self.links.append((attrs.get("data-zone"), attrs.get("data-station"), attrs["class"],
                               attrs["x2"], attrs["y2"]))
        if tag == "tr" and self._inside("id", "area-counties") and attrs.get("data-zone"):
            self.rows.append({"zone": attrs["data-zone"], "data-months": attrs.get("data-months")})
        if tag == "td" and self._inside("id", "area-counties"):
            self._text = ["cell:" + attrs.get("class", ""), ""]

    def handle_endtag(self, tag):
        if self._text and tag in ("td", "p"):
            kind, text = self._text
            if kind == "verdict":
                self.verdict = text
            else:
                self.rows[-1][kind[5:]] = text
            self._text = None
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def handle_data(self, data):
        if self._text:
            self._text[1] += data


def check_page(chromium, program, area, tmp, profile, label, most_pages):
    """The page the program writes from the description of `area`."""
    description = os.path.join(tmp, label + ".tsv")
    page = os.path.join(tmp, label + ".html")
    area.write(description)
    done = subprocess.run([program, description, page], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        return ["%s: the program ended with %d: %s" % (label, done.returncode, done.stderr)]
    return check_rendered(chromium, page, area, tmp, profile, label, most_pages)


def check_rendered(chromium, page, area, tmp, profile, label, most_pages):
    """The page `page` as chromium renders and prints it, against `area`."""
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append("%s: %s" % (label, what))

    dom_text, console = render(chromium, page, profile)
    dom = Dom()
    dom.feed(dom_text)
    expect(not console, "console messages while rendering: %s" % console)
    expect(dom.scripts == 0, "the page holds a script")
    expect(dom.body_children[:2] == ["h1", "verdict"],
           "the page starts %s, not with the title and the verdict" % dom.body_children[:3])
    reached = [c for c in area.counties if c["station"]]
    expect(dom.verdict is not None and (len(reached) == len(area.counties)) ==
           dom.verdict.startswith("All "), "verdict %r" % dom.verdict)

    # One shape per county, marked where no station reached it.
    want_shapes = [(c["zone"], "county" if c["station"] else "county no-station")
                   for c in area.counties]
    expect(dom.shapes == want_shapes, "shapes %s, want %s" % (dom.shapes[:8], want_shapes[:8]))
    # One point per station, red (not "unused") where it gave a county a month.
    expect(sorted(dom.stations) == area.points(),
           "station points %s, want %s" % (sorted(dom.stations), area.points()))
    giving = {m for c in area.counties for m in c["months"] if m}
    for station, classes in dom.station_classes.items():
        expect(("unused" not in classes.split()) == (station in giving),
               "station %s drawn as %r" % (station, classes))
    # Each county joined to its own station, dashed to the others.
    want_links = []
    for c in area.counties:
        others = [m for m in dict.fromkeys(c["months"]) if m and m != c["station"]]
        if c["station"]:
            want_links.append((c["zone"], c["station"], "link"))
        want_links += [(c["zone"], s, "link other") for s in others]
    expect([l[:3] for l in dom.links] == want_links,
           "links %s, want %s" % ([l[:3] for l in dom.links][:8], want_links[:8]))
    for zone, station, _, x2, y2 in dom.links:
        expect(dom.stations.get(station) == (x2, y2),
               "the line of %s ends at %s, its station %s at %s" % (zone, (x2, y2), station,
                                                                     dom.stations.get(station)))
    # The table: the counties in order, each as described.
    expect([r["zone"] for r in dom.rows] == [c["zone"] for c in area.counties],
           "rows %s" % [r["zone"] for r in dom.rows][:8])
    for row, c in zip(dom.rows, area.counties):
        where = "row %s" % c["zone"]
        expect(row.get("county", "").startswith(c["zone"] + " "), "%s county %r" % (where, row))
        expect(row["data-months"] == ",".join(c["months"]),
               "%s data-months %r" % (where, row["data-months"]))
        if c["station"]:
            expect(row.get("station") == "%s (%s)" % (c["station_name"], c["station"]),
                   "%s station %r" % (where, row.get("station")))
            if c["months"] == [c["station"]] * 12:
                expect(row.get("months") == "all 12 from " + c["station"],
                       "%s months %r" % (where, row.get("months")))
            else:
                for m in set(c["months"]):
                    named = ("from " + m) if m else "left out"
                    expect(named in row.get("months", ""),
                           "%s months %r do not say %r" % (where, row.get("months"), named))
        else:
            expect(row.get("station") == "none within reach" and row.get("months") == "none",
                   "%s no station %r" % (where, row))
        expect(row.get("pressure") == c["pressure"], "%s pressure %r, want %r" %
               (where, row.get("pressure"), c["pressure"]))
        if c.get("distance") is not None:
            expect(row.get("distance") == c["distance"], "%s distance %r, want %r" %
                   (where, row.get("distance"), c["distance"]))
        expect(row.get("outcome") == c["outcome"], "%s outcome %r" % (where, row.get("outcome")))
    for size in ("letter", "A4"):
        pages = print_pages(chromium, page, size, profile, tmp)
        expect(1 <= pages <= most_pages, "prints on %d %s pages, at most %d wanted" %
               (pages, size, most_pages))
    return failures


def test_area():
    area = Area("3 counties & 2 more")
    area.stations = [(ATLANTA, "ATLANTA HARTSFIELD", 33.6301, -84.4418),
                     (PEACHTREE, "PEACHTREE-DEKALB", 33.8756, -84.3020),
                     (LINCOLN, "LINCOLN MUNICIPAL AP", 40.8310, -96.7648)]
    area.county("131210", ATLANTA, "ATLANTA HARTSFIELD", 1.5, 29.05, "table written")
    area.county("130630", ATLANTA, "ATLANTA HARTSFIELD", 0, 29.05, "table written")
    area.county("130890", ATLANTA, "ATLANTA HARTSFIELD", 14.2, 29.06, EVIL,
                months=[ATLANTA] * 2 + [PEACHTREE] + [ATLANTA] * 8 + [""])
    area.county("311090", LINCOLN, "LINCOLN MUNICIPAL AP", 0, 28.65, "table written")
    area.county("200450", "", "", 61.4, None,
                "no station within 50 km: nearest LINCOLN MUNICIPAL AP 261.4 km",
                months=[""] * 12)
    return area


def georgia(program):
    zones = subprocess.run([program, "--zones-of", "GA"], capture_output=True, text=True,
                           check=True, timeout=60).stdout.split()
    area = Area("GA")
    area.stations = [(ATLANTA, "ATLANTA HARTSFIELD", 33.6301, -84.4418)]
    for i, zone in enumerate(zones):
        area.county(zone, ATLANTA, "ATLANTA HARTSFIELD", i % 60, 29.0,
                    "table written" if i % 60 <= 50 else "table written; station 51 km away")
    return area


def read_log(path):
    with open(path, newline="", encoding="utf-8") as f:
        return [line for line in f.read().split("\r\n") if line]


class RunArea(Area):
    """What an area run decided, as its logs tell it: the area log
    (KESTRIN.Area.Logging.CSV) names each station read with its position and
    each county's outcome (its station, the months from another station, the
    months missing, or the nearest station where it got no table); each
    county's own log (ZONE/KESTRIN.Logging.CSV) names its station and the
    distance, the months left out, each month taken from another station and
    the station pressure."""

    def points(self):
        """The stations drawn as points: those that gave a county a month."""
        return sorted({m for c in self.counties for m in c["months"] if m})


def run_area(out, zones):
    """The area that the run into `out` over `zones` decided, from its logs,
    and where the logs disagree with each other or miss a zone."""
    area = RunArea("%d counties" % len(zones))
    problems = []
    names = {}
    for line in read_log(os.path.join(out, "KESTRIN.Area.Logging.CSV")):
        station = re.match(r"Area Station: station (\S+) \((.*)\) at (-?[\d.]+), (-?[\d.]+);", line)
        if station:
            area.stations.append(station.groups())
            names[station.group(1)] = station.group(2)
            continue
        record = re.match(r"(No Table for )?Zone (\d{6}) = [^:]*: (.*)", line)
        if not record:
            continue
        no_table, zone, said = record.groups()
        if no_table:
            nearest = re.search(r"the nearest is station \S+ \(.*\), (.* km \(.* mi\)) away$", said)
            area.counties.append(dict(
                zone=zone, station="", station_name="", months=[""] * 12,
                pressure="not available", outcome="no table: " + said,
                distance="nearest station " + nearest.group(1) if nearest else "(unreadable)"))
            continue
        own = re.match(r"table written from station (\S+)", said).group(1)
        others = dict(re.findall(r"(\d\d) from (\S+?)(?:,|;|$)", said))
        missing = re.search(r"months missing: ([\d ]+)", said)
        missing = missing.group(1).split() if missing else []
        months = ["" if "%02d" % m in missing else others.get("%02d" % m, own)
                  for m in range(1, 13)]
        county = dict(zone=zone, station=own, station_name=names.get(own, "(not in the log)"),
                      months=months, outcome=said, pressure="not available", distance=None)
        # The county's own log must tell the same.
        served, left_out, taken = None, [], {}
        for line in read_log(os.path.join(out, zone, "KESTRIN.Logging.CSV")):
            m = re.match(r"Area Run: .* Served by station (\S+)(?: \(.*\))?, (.* km \(.* mi\)) "
                         r"from the County", line)
            if m:
                served = m.group(1)
                county["distance"] = ("inside the county" if m.group(2).startswith("0.0 km")
                                      else m.group(2))
            m = re.match(r"Area Run: Months? ([\d ]+) Left Out", line)
            if m:
                left_out = m.group(1).split()
            m = re.match(r"Warning: month (\d\d) is taken from station (\S+)", line)
            if m:
                taken[m.group(1)] = m.group(2).rstrip(",")
            m = re.match(r"Station Pressure: ([\d.]+ inHg), mean of", line)
            if m:
                county["pressure"] = m.group(1)
        if (served, left_out, taken) != (own, missing, others):
            problems.append("%s: its log says station %s, left out %s, taken %s; the area log %s, "
                            "%s, %s" % (zone, served, left_out, taken, own, missing, others))
        area.counties.append(county)
    if [c["zone"] for c in area.counties] != zones:
        problems.append("the area log's zones %s, given %s" %
                        ([c["zone"] for c in area.counties], zones))
    return area, problems


def check_run(chromium, kestrin, source, tmp, profile):
    """The page of an area run over the samples, against what its logs say."""
    label = "area run"
    given = os.path.join(tmp, "in")
    out = os.path.join(tmp, "out")
    os.mkdir(given)
    os.mkdir(out)
    for name in glob.glob(os.path.join(source, "examples", "lcd-csv", "*.csv")):
        shutil.copy(name, given)
    zones = ["131210", "311090", "290950", "130630", "130890"]
    done = subprocess.run([kestrin, "--lcd-csv", given, "--zones", ",".join(zones),
                           "--out-dir", out], capture_output=True, text=True, cwd=tmp, timeout=300)
    # Jackson County, MO gets no table, the others do.
    if done.returncode != 6:
        return ["%s: kestrin ended with %d, not 6: %s" % (label, done.returncode, done.stderr)]
    page = os.path.join(out, "KESTRIN.Area.html")
    if "; report: %s" % page not in done.stderr:
        return ["%s: the summary does not name the report: %s" % (label, done.stderr)]
    area, problems = run_area(out, zones)
    failures = ["%s: %s" % (label, p) for p in problems]
    # As the README's worked example has it: Atlanta's and Lincoln's
    # stations serve the four others, and the nearest to Jackson County is
    # Lincoln's, 265.5 km away.
    served = {c["zone"]: c["station"] for c in area.counties}
    lincoln = [s[0] for s in area.stations if s[1].startswith("LINCOLN")]
    atlanta = [s[0] for s in area.stations if "ATLANTA" in s[1]]
    if (len(lincoln), len(atlanta)) != (1, 1) or served != {
            "131210": atlanta[0], "311090": lincoln[0], "290950": "", "130630": atlanta[0],
            "130890": atlanta[0]}:
        failures.append("%s: stations %s serve %s" % (label, area.stations, served))
    jackson = [c for c in area.counties if c["zone"] == "290950"]
    if not jackson or not jackson[0]["distance"].startswith("nearest station 265.5 km") or \
            not (lincoln and lincoln[0] in jackson[0]["outcome"]):
        failures.append("%s: Jackson County %s" % (label, jackson))
    return failures + check_rendered(chromium, page, area, tmp, profile, label, 2)


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    program, kestrin, source = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3]
    chromium, status = chromium_for_test()
    if chromium is None:
        return status
    failures = []
    with tempfile.TemporaryDirectory(prefix="kestrin-area-") as tmp:
        profile = os.path.join(tmp, "profile")
        os.mkdir(profile)
        ga = georgia(program)
        if len(ga.counties) != 159:
            failures.append("Georgia has %d counties, not 159" % len(ga.counties))
        failures += check_page(chromium, program, test_area(), tmp, profile, "test-area", 1)
        failures += check_page(chromium, program, ga, tmp, profile, "georgia", 5)
        failures += check_run(chromium, kestrin, source, tmp, profile)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("the area reports of a test area, of Georgia and of an area run over the samples "
              "render as written or as the run's logs say, and print on few pages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
