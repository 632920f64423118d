#!/usr/bin/env python3
"""Speed and memory of an area run: 100 counties from 30 station-year files.

Makes the input (kept under --work/area for later runs): 30 LCD CSV files in
today's layout (STATION, DATE, LATITUDE, LONGITUDE, ELEVATION, NAME, ...),
one a year for 3 years of 10 Georgia stations, each with the identifier,
name and position of that station in the program's station table
(src/geo/station_table_data.cc). Each file is a full year: an FM-15 report
every hour, an FM-12 report every three hours and a daily summary (SOD),
rows taken from the Lincoln sample of examples/lcd-csv/ (about 10,600 rows,
3 MB a file).

The reference is what "reading the 30 files for one zone" costs: an area run
of the same 30 files for ONE county. It reads every file once, as the run of
100 counties does, and writes one county; what the 100 counties cost beyond
it is the price of the area. (A single run takes the files of one station
only; ten single runs, one a station, are shown beside it for scale, not
held to the goal: they also pay ten starts of the program.)

With every file in the page cache, it runs the reference and the area of
100 counties in turn (--runs pairs) and takes the CPU time (user + system,
from wait4, in microseconds) and the peak resident memory of each run.
Each run must exit 0 with a table for every county.

Goals (the exit status is 1 when one is missed): the area of 100 counties
at most 1.3 times the reference (median of the paired ratios), and the
peak memory flat within 1 MB for 10 against 100 counties (30 files) and for
10 against 30 files (100 counties).

  python3 bench/area_bench.py --kestrin build-bench/kestrin --work build-bench/data
"""

import argparse
import csv
import datetime
import os
import re
import shutil
import statistics
import subprocess
import sys

from bench import warm  # the files read once, into the page cache

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE = os.path.join(ROOT, "examples", "lcd-csv", "lincoln-2023-v2-partial.csv")
STATION_TABLE = os.path.join(ROOT, "src", "geo", "station_table_data.cc")
COUNTY_TABLE = os.path.join(ROOT, "src", "geo", "county_table_data.cc")

# Ten stations spread over Georgia, by WBAN number.
WBANS = [13874, 13873, 3813, 3820, 3822, 93842, 13869, 93845, 13861, 93801]
YEARS = [2020, 2021, 2022]
# Far enough that every county of the state reaches a station.
MAX_KM = "150"
COUNTIES = 100

RATIO_GOAL = 1.3
MEMORY_SLACK_KB = 1024


# ---------------------------------------------------------------- the input

def stations():
    """(WBAN, name, latitude, longitude) of WBANS, from the station table."""
    found = {}
    row = re.compile(r'\{"(\d{6})", (\d+), "([^"]*)", "GA", \{([-\d.]+), ([-\d.]+)\}')
    with open(STATION_TABLE, encoding="utf-8") as f:
        for line in f:
            m = row.search(line)
            if m and m.group(1) != "999999" and int(m.group(2)) in WBANS:
                found.setdefault(int(m.group(2)), (m.group(3), m.group(4), m.group(5)))
    missing = [w for w in WBANS if w not in found]
    if missing:
        sys.exit("no such station in %s: %s" % (STATION_TABLE, missing))
    return [(w,) + found[w] for w in WBANS]


def georgia_zones():
    """The zones of Georgia's counties, in the county table's order."""
    row = re.compile(r'\{(13\d{3}), "GA", ')
    with open(COUNTY_TABLE, encoding="utf-8") as f:
        return ["%d0" % int(m.group(1)) for m in map(row.search, f) if m]


def templates():
    """The sample's header and, by report type, its rows from REPORT_TYPE on
    (as raw bytes); FM-15 rows only where they have a temperature and a
    humidity."""
    with open(SAMPLE, "rb") as f:
        lines = f.read().split(b"\n")
    header = lines[0].rstrip(b"\r") + b"\n"
    names = next(csv.reader([header.decode()]))
    t = names.index("HourlyDryBulbTemperature")
    rh = names.index("HourlyRelativeHumidity")
    kinds = {b"FM-15": [], b"FM-12": [], b"SOD": []}
    for line in lines[1:]:
        if not line.strip():
            continue
        fields = next(csv.reader([line.decode()]))
        # STATION, DATE, LATITUDE, LONGITUDE, ELEVATION, "NAME", then the rest.
        rest = line.rstrip(b"\r").split(b'",', 1)[1] + b"\n"
        kind = fields[6].strip().encode()
        if kind not in kinds:
            continue
        if kind == b"FM-15" and not (fields[t].strip() and fields[rh].strip()):
            continue
        kinds[kind].append(rest)
    return header, kinds


def write_station_year(path, station, year, header, kinds):
    if os.path.exists(path):
        return path
    wban, name, lat, lon = station
    prefix = ("USW000%05d" % wban).encode()
    place = ('%s,%s,100.0,"%s, GA US",' % (lat, lon, name)).encode()
    k = 0
    day = datetime.date(year, 1, 1)
    with open(path + ".part", "wb") as f:
        f.write(header)
        while day.year == year:
            chunk = []
            for hour in range(24):
                if hour % 3 == 0:
                    rest = kinds[b"FM-12"][k % len(kinds[b"FM-12"])]
                    chunk.append(b"%s,%sT%02d:00:00,%s%s"
                                 % (prefix, day.isoformat().encode(), hour, place, rest))
                rest = kinds[b"FM-15"][k % len(kinds[b"FM-15"])]
                k += 1
                chunk.append(b"%s,%sT%02d:54:00,%s%s"
                             % (prefix, day.isoformat().encode(), hour, place, rest))
            rest = kinds[b"SOD"][day.toordinal() % len(kinds[b"SOD"])]
            chunk.append(b"%s,%sT23:59:00,%s%s" % (prefix, day.isoformat().encode(), place, rest))
            f.write(b"".join(chunk))
            day += datetime.timedelta(days=1)
    os.replace(path + ".part", path)
    return path


def make_input(directory):
    """The 30 files in `directory`, station by station; returns their paths
    by year (one list of 10 per year)."""
    os.makedirs(directory, exist_ok=True)
    header, kinds = templates()
    by_year = {y: [] for y in YEARS}
    for station in stations():
        for year in YEARS:
            path = os.path.join(directory, "lcd-%05d-%d.csv" % (station[0], year))
            by_year[year].append(write_station_year(path, station, year, header, kinds))
    return by_year


# ------------------------------------------------------------------ the runs

def run(argv):
    """Runs argv with its output thrown away; returns (CPU seconds, peak RSS
    kB, system CPU seconds) of that child alone, from wait4."""
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(argv[:6]), proc.returncode,
                                        err.decode(errors="replace")[-2000:]))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss, usage.ru_stime


def area(kestrin, inputs, zones, out):
    """An area run of `zones`; checks that it wrote every county's table
    into the area table."""
    os.makedirs(out, exist_ok=True)
    table = os.path.join(out, "KESTRIN.Area.CSV")
    if os.path.exists(table):
        os.remove(table)
    argv = [kestrin]
    for path in inputs:
        argv += ["--lcd-csv", path]
    argv += ["--zones", ",".join(zones), "--max-distance", MAX_KM, "--out-dir", out]
    seconds, peak, system = run(argv)
    with open(table, "rb") as f:
        lines = f.read().count(b"\n")
    if lines != 1 + 288 * len(zones):
        sys.exit("%s has %d lines, not %d" % (table, lines, 1 + 288 * len(zones)))
    return seconds, peak, system


def singles(kestrin, directory, zones, out):
    """One single run a station (its 3 files) for a zone it serves; the sum
    of their CPU times."""
    total = 0.0
    for i, station in enumerate(stations()):
        files = [os.path.join(directory, "lcd-%05d-%d.csv" % (station[0], y)) for y in YEARS]
        argv = [kestrin]
        for path in files:
            argv += ["--lcd-csv", path]
        total += run(argv + ["--zone", zones[i], "--out-dir", out])[0]
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    kestrin = os.path.abspath(args.kestrin)
    work = os.path.join(os.path.abspath(args.work), "area")
    by_year = make_input(os.path.join(work, "in"))
    files = [p for y in YEARS for p in by_year[y]]
    warm(files)
    zones = georgia_zones()
    if len(zones) < COUNTIES:
        sys.exit("%s gives %d Georgia counties" % (COUNTY_TABLE, len(zones)))
    # Every third county of the state's 159 (and more where short): spread over it.
    many = (zones[::3] + [z for z in zones if z not in zones[::3]])[:COUNTIES]
    few = many[:10]
    one = many[:1]
    out = os.path.join(work, "out")
    shutil.rmtree(out, ignore_errors=True)
    mb = sum(os.path.getsize(p) for p in files) / 1e6

    pairs = []
    systems = []
    for _ in range(args.runs):
        ref, _, ref_sys = area(kestrin, files, one, os.path.join(out, "one"))
        cost, _, cost_sys = area(kestrin, files, many, os.path.join(out, "many"))
        pairs.append((ref, cost))
        systems.append((ref_sys, cost_sys))
    ratios = sorted(c / r for r, c in pairs)
    ratio = statistics.median(ratios)
    ok = ratio <= RATIO_GOAL
    print("area run, %d LCD CSV files (%d stations x %d years), %.1f MB, medians of %d pairs:"
          % (len(files), len(WBANS), len(YEARS), mb, len(pairs)))
    print("  1 county (reference: the 30 files read for one zone): %.3f s CPU (%.3f s system)"
          % (statistics.median(r for r, _ in pairs), statistics.median(r for r, _ in systems)))
    print("  %d counties: %.3f s CPU (%.3f s system)"
          % (len(many), statistics.median(c for _, c in pairs),
             statistics.median(c for _, c in systems)))
    print("  ratio %d counties / 1 county: median %.2f (pairs from %.2f to %.2f), goal at most "
          "%.1f: %s" % (len(many), ratio, ratios[0], ratios[-1], RATIO_GOAL,
                        "met" if ok else "MISSED"))
    single = statistics.median(singles(kestrin, os.path.join(work, "in"), many, out)
                               for _ in range(3))
    print("  for scale: 10 single runs, one a station (3 files each), %.3f s CPU in all" % single)

    # Peak memory: each the largest of three runs.
    def peak(inputs, zone_list, name):
        return max(area(kestrin, inputs, zone_list, os.path.join(out, name))[1]
                   for _ in range(3))
    peaks = [("10 counties, 30 files", peak(files, few, "few")),
             ("100 counties, 30 files", peak(files, many, "many")),
             ("100 counties, 10 files", peak(by_year[YEARS[0]], many, "year"))]
    print("  peak memory: " + ", ".join("%d kB for %s" % (kb, what) for what, kb in peaks))
    counties_flat = abs(peaks[1][1] - peaks[0][1]) <= MEMORY_SLACK_KB
    files_flat = abs(peaks[1][1] - peaks[2][1]) <= MEMORY_SLACK_KB
    print("  memory flat within %d kB: in the counties %s, in the files %s"
          % (MEMORY_SLACK_KB, "yes" if counties_flat else "NO", "yes" if files_flat else "NO"))
    ok = ok and counties_flat and files_flat
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
