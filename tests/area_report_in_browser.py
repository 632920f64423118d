#!/usr/bin/env python3
"""Loads the area report of test areas in headless chromium and checks the
page the browser built against the area it was written for.

usage: tests/area_report_in_browser.py KESTRIN_AREA_REPORT_PAGE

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

Exits 77 (a skip for ctest) with a message where chromium is not installed,
unless KESTRIN_REQUIRE_CHROMIUM=1 (CI), where that fails the test.
"""
import html.parser
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_in_browser import SKIP, find_chromium, print_pages, render  # noqa: E402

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
                                  months=months or [station] * 12, inhg=inhg, outcome=outcome))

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
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append("%s: %s" % (label, what))

    description = os.path.join(tmp, label + ".tsv")
    page = os.path.join(tmp, label + ".html")
    area.write(description)
    done = subprocess.run([program, description, page], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        return ["%s: the program ended with %d: %s" % (label, done.returncode, done.stderr)]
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
    # One point per station.
    expect(sorted(dom.stations) == sorted(s[0] for s in area.stations),
           "station points %s, stations %s" % (sorted(dom.stations), [s[0] for s in area.stations]))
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
        want_pressure = "not available" if c["inhg"] is None else "%.2f inHg" % c["inhg"]
        expect(row.get("pressure") == want_pressure, "%s pressure %r" % (where, row.get("pressure")))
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


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(argv[1])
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
    with tempfile.TemporaryDirectory(prefix="kestrin-area-") as tmp:
        profile = os.path.join(tmp, "profile")
        os.mkdir(profile)
        ga = georgia(program)
        if len(ga.counties) != 159:
            failures.append("Georgia has %d counties, not 159" % len(ga.counties))
        failures += check_page(chromium, program, test_area(), tmp, profile, "test-area", 1)
        failures += check_page(chromium, program, ga, tmp, profile, "georgia", 5)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("the area reports of a test area and of Georgia render as written and print on "
              "few pages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
