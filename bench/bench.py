#!/usr/bin/env python3
"""Speed and memory of the batch conversion of both inputs, against `wc -l`.

Makes the inputs (kept under --work for later runs):

- an ASCII year: 12 monthly LCD files of --mb megabytes each (header lines
  1 to 4, a long body of observation lines, the 24-line hourly summary),
  and a small year of the same shape (about 1 MB in all);
- an LCD CSV file of --csv-mb megabytes in the first CSV layout (124
  columns), rows taken from the Atlanta sample of examples/lcd-csv/ with
  their dates spread over the hours of a year, and a small one (about 1 MB);
- with --big-gb N, one ASCII file of N gigabytes, for memory only.

Then, with every file in the page cache, it runs `wc -l` over the same files
and the conversion in turn (--runs pairs for each input), each under
/usr/bin/time, and takes the CPU time (user + system, in microseconds, of
/usr/bin/time and its child) and the peak resident memory of the child
alone. Each conversion must write a table of 289 lines.
It prints the median of the paired ratios (conversion / wc -l) and their
spread, the peak memory for each size, and, when pandas is installed, the
CPU time of pandas reading the large CSV file (the needed columns) and
grouping the same means, against the conversion of that file.

Goals (the exit status is 1 when one is missed): the CSV conversion at most
3 times `wc -l`, the ASCII conversion at most 1.5 times, pandas at least 10
times slower than the CSV conversion, and the peak memory of the largest
input within 1 MB of that of the smallest.

  python3 bench/bench.py --kestrin build-bench/kestrin --work build-bench/data
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ZONE = "191530"
MONTHS = ["JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
          "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"]
EOL = "\r\n"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CSV_SAMPLE = os.path.join(ROOT, "examples", "lcd-csv", "atlanta-2020-v1-partial.csv")

CSV_GOAL = 3.0
ASCII_GOAL = 1.5
PANDAS_GOAL = 10.0
MEMORY_SLACK_KB = 1024

PANDAS_SCRIPT = r"""
import sys
import pandas as pd
cols = ["STATION", "DATE", "REPORT_TYPE", "HourlyDryBulbTemperature", "HourlyRelativeHumidity"]
df = pd.read_csv(sys.argv[1], usecols=cols, dtype=str)
df = df[df["REPORT_TYPE"].str.strip() == "FM-15"]
when = pd.to_datetime(df["DATE"], format="%Y-%m-%dT%H:%M:%S")
t = pd.to_numeric(df["HourlyDryBulbTemperature"], errors="coerce")
rh = pd.to_numeric(df["HourlyRelativeHumidity"], errors="coerce")
means = pd.DataFrame({"month": when.dt.month, "hour": when.dt.hour + 1, "t": t, "rh": rh})
table = means.groupby(["month", "hour"]).mean()
assert len(table) == 288, len(table)
"""


# ---------------------------------------------------------------- the inputs

def observation_block(month):
    """250 observation lines of one month (about 23 KB), which the body
    repeats."""
    lines = []
    sky = ["CLR", "FEW045", "SCT035 FEW250", "BKN120", "OVC018"]
    for i in range(250):
        day = 1 + (i // 24) % 28
        hour = i % 24
        temp = 20 + month * 4 + (hour - 12) * 0.8 + (i % 7) * 0.3
        rh = 40 + (i * 13) % 55
        lines.append(
            "94910,2012%02d%02d,%02d54,0,%s,10.00,%.0f,%.1f,%.0f,%.1f,%.0f,%.1f,%d,%d,%03d,,"
            "29.%02d,,,30.%02d,AA,,30.%02d"
            % (month, day, hour, sky[i % 5], temp, (temp - 32) / 1.8, temp - 3,
               (temp - 35) / 1.8, temp - 6, (temp - 38) / 1.8, rh, i % 20,
               (i * 10) % 360, i % 60, (i + 7) % 60, (i + 3) % 60))
    return EOL.join(lines) + EOL


def summary(month):
    lines = []
    for hour in range(1, 25):
        lines.append("%d, 29.01, %.1f, %.1f, 19.5, 10.8, %d, 6.5, 320, 11.5, 29.0, 290, 0.00"
                     % (hour, 10 + month, 20 + month * 5 + hour * 0.4, 50 + hour))
    return EOL.join(lines) + EOL


def write_ascii_month(path, month, size):
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    head = (EOL.join(['"%s 2012 WATERLOO IA"' % MONTHS[month - 1],
                      "UNEDITED LOCAL CLIMATOLOGICAL DATA",
                      "HOURLY_OBSERVATIONS_TABLE",
                      '"STATION WATERLOO REGIONAL MUNICIPAL AIRPORT 94910 LAT 42.55 LON -92.40"',
                      "WBAN,Date,Time,StationType,SkyCondition,Visibility,DryBulbFarenheit"])
            + EOL).encode("ascii")
    block = observation_block(month).encode("ascii") * 40
    tail = ("HOURLY SUMMARY" + EOL + summary(month)).encode("ascii")
    with open(path + ".part", "wb") as f:
        f.write(head)
        written = len(head)
        while written + len(tail) < size:
            piece = block[:max(size - len(tail) - written, 0)]
            # Whole lines only.
            piece = piece[:piece.rfind(b"\n") + 1] if len(piece) < len(block) else piece
            if not piece:
                break
            f.write(piece)
            written += len(piece)
        f.write(tail)
    os.replace(path + ".part", path)


def write_ascii_year(directory, bytes_per_file):
    os.makedirs(directory, exist_ok=True)
    for month in range(1, 13):
        write_ascii_month(os.path.join(directory, "LCD_94910_2012%02d.txt" % month), month,
                          bytes_per_file)
    return sorted(os.path.join(directory, n) for n in os.listdir(directory)
                  if n.endswith(".txt"))


def csv_templates():
    """The header of the CSV sample, its rows (each without its STATION and
    DATE), and those of its rows that are FM-15 reports with a temperature
    and a humidity."""
    with open(CSV_SAMPLE, "rb") as f:
        lines = f.read().split(b"\n")
    header = lines[0] + b"\n"
    names = header.strip().split(b",")
    needed = [names.index(n) for n in (b"REPORT_TYPE", b"HourlyDryBulbTemperature",
                                       b"HourlyRelativeHumidity")]
    rows = []
    full = []
    for line in lines[1:]:
        if not line.strip():
            continue
        fields = line.split(b",")
        rest = b",".join(fields[2:]) + b"\n"
        rows.append(rest)
        kind, t, rh = (fields[i].strip() for i in needed)
        if kind == b"FM-15" and t.isdigit() and rh.isdigit():
            full.append(rest)
    return header, lines[1].split(b",")[0], rows, full


def write_csv(path, size):
    """A year of the sample's rows: every hour of every day gets as many rows
    as make up `size` bytes, dated in that hour, the first of them an FM-15
    report with both values."""
    if os.path.exists(path) and os.path.getsize(path) >= size * 0.98:
        return path
    header, station, rows, full = csv_templates()
    row_bytes = sum(len(r) for r in rows) / len(rows) + len(station) + 21
    per_hour = max(1, int(size / row_bytes / (366 * 24)))
    k = 0
    with open(path + ".part", "wb") as f:
        f.write(header)
        for month in range(1, 13):
            days = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
            for day in range(1, days + 1):
                chunk = []
                for hour in range(24):
                    for i in range(per_hour):
                        rest = full[k % len(full)] if i == 0 else rows[k % len(rows)]
                        k += 1
                        chunk.append(b"%s,2020-%02d-%02dT%02d:%02d:00,%s"
                                     % (station, month, day, hour, (i * 7) % 60, rest))
                f.write(b"".join(chunk))
    os.replace(path + ".part", path)
    return path


def write_big_ascii(directory, gigabytes):
    os.makedirs(directory, exist_ok=True)
    write_ascii_month(os.path.join(directory, "LCD_94910_201201.txt"), 1,
                      int(gigabytes * 1000 ** 3))
    return [os.path.join(directory, "LCD_94910_201201.txt")]


def warm(paths):
    for path in paths:
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass


# ------------------------------------------------------------------ the runs

def run(argv):
    """Runs argv under /usr/bin/time with its output thrown away; returns
    (CPU seconds, peak RSS kB). The peak is the child's alone, from
    /usr/bin/time. The CPU time (user + system) is that of /usr/bin/time and
    its child, from wait4 in microseconds: /usr/bin/time prints hundredths
    of a second, each of user and system cut down, which for runs of a few
    hundredths skews a ratio by a third; its own start adds about a
    millisecond to both sides of a ratio."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as times:
        proc = subprocess.Popen(["/usr/bin/time", "-o", times.name, "-f", "%M"] + argv,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = proc.stderr.read()
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        proc.stderr.close()
        if proc.returncode != 0:
            sys.exit("%s failed (%d): %s"
                     % (argv[0], proc.returncode, err.decode(errors="replace")))
        peak = times.read().split()[-1]
    return usage.ru_utime + usage.ru_stime, int(peak)


def convert(kestrin, argv, out_dir):
    output = os.path.join(out_dir, "KESTRIN.Output.CSV")
    if os.path.exists(output):
        os.remove(output)
    seconds, peak = run([kestrin] + argv)
    with open(output, "rb") as f:
        lines = f.read().count(b"\n")
    if lines != 289:
        sys.exit("%s wrote %d lines, not 289" % (output, lines))
    return seconds, peak


def paired(kestrin, argv, out_dir, files, runs):
    """--runs pairs of `wc -l FILES` and the conversion, alternating, so that
    both see the same state of the machine."""
    pairs = []
    peaks = []
    for _ in range(runs):
        wc, _ = run(["wc", "-l"] + files)
        seconds, peak = convert(kestrin, argv, out_dir)
        pairs.append((wc, seconds))
        peaks.append(peak)
    return pairs, max(peaks)


def report(name, pairs, goal, mb):
    ratios = sorted(k / w for w, k in pairs)
    wc = statistics.median(w for w, _ in pairs)
    kestrin = statistics.median(k for _, k in pairs)
    ratio = statistics.median(ratios)
    print("%s, %.1f MB: wc -l %.3f s, kestrin %.3f s (%.0f MB/s) CPU, medians of %d pairs"
          % (name, mb, wc, kestrin, mb / kestrin if kestrin else 0, len(pairs)))
    print("  ratio kestrin / wc -l: median %.2f (pairs from %.2f to %.2f), goal at most %.1f: %s"
          % (ratio, ratios[0], ratios[-1], goal, "met" if ratio <= goal else "MISSED"))
    return ratio <= goal


def pandas_python():
    """A Python that has pandas: this one, or the system's (Debian's
    python3-pandas); None when neither has it."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run(
                [python, "-c", "import pandas"], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return None


def size_mb(paths):
    return sum(os.path.getsize(p) for p in paths) / 1e6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--mb", type=int, default=20, help="size of each large ASCII file")
    parser.add_argument("--csv-mb", type=int, default=750, help="size of the large CSV file")
    parser.add_argument("--big-gb", type=float, default=0,
                        help="also measure the memory for one ASCII file of this many GB")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--only", choices=["ascii", "csv", "area"],
                        help="measure one input alone (area: bench/area_bench.py, from run.sh)")
    args = parser.parse_args()
    kestrin = os.path.abspath(args.kestrin)
    work = os.path.abspath(args.work)
    ok = True

    if args.only != "csv":
        large_dir = os.path.join(work, "large")
        small_dir = os.path.join(work, "small")
        large = write_ascii_year(large_dir, args.mb * 1000 * 1000)
        small = write_ascii_year(small_dir, 1000 * 1000 // 12)
        warm(large + small)
        pairs, large_peak = paired(kestrin, ["--lcd-dir", large_dir, "--zone", ZONE], large_dir,
                                   large, args.runs)
        ok = report("ASCII year, 12 files", pairs, ASCII_GOAL, size_mb(large)) and ok
        small_peak = max(convert(kestrin, ["--lcd-dir", small_dir, "--zone", ZONE], small_dir)[1]
                         for _ in range(3))
        peaks = [(size_mb(small), small_peak), (size_mb(large), large_peak)]
        if args.big_gb > 0:
            big_dir = os.path.join(work, "big")
            big = write_big_ascii(big_dir, args.big_gb)
            peaks.append((size_mb(big),
                          convert(kestrin, ["--lcd-dir", big_dir, "--zone", ZONE], big_dir)[1]))
        print("  peak memory: " + ", ".join("%d kB for %.1f MB" % (kb, mb) for mb, kb in peaks))
        flat = max(kb for _, kb in peaks) - min(kb for _, kb in peaks) <= MEMORY_SLACK_KB
        print("  memory flat within %d kB: %s" % (MEMORY_SLACK_KB, "yes" if flat else "NO"))
        ok = ok and flat

    if args.only != "ascii":
        csv_dir = os.path.join(work, "csv")
        small_csv_dir = os.path.join(work, "csv-small")
        os.makedirs(csv_dir, exist_ok=True)
        os.makedirs(small_csv_dir, exist_ok=True)
        csv = write_csv(os.path.join(csv_dir, "lcd.csv"), args.csv_mb * 1000 * 1000)
        small_csv = write_csv(os.path.join(small_csv_dir, "lcd.csv"), 1000 * 1000)
        warm([csv, small_csv])
        argv = ["--lcd-csv", csv, "--zone", ZONE]
        pairs, large_peak = paired(kestrin, argv, csv_dir, [csv], args.runs)
        ok = report("LCD CSV, 124 columns", pairs, CSV_GOAL, size_mb([csv])) and ok
        small_peak = max(convert(kestrin, ["--lcd-csv", small_csv, "--zone", ZONE],
                                 small_csv_dir)[1] for _ in range(3))
        print("  peak memory: %d kB for %.1f MB, %d kB for %.1f MB"
              % (small_peak, size_mb([small_csv]), large_peak, size_mb([csv])))
        flat = abs(large_peak - small_peak) <= MEMORY_SLACK_KB
        print("  memory flat within %d kB: %s" % (MEMORY_SLACK_KB, "yes" if flat else "NO"))
        ok = ok and flat
        python = pandas_python()
        if python:
            pandas_times = []
            ours = []
            for _ in range(max(1, args.runs // 2)):
                pandas_times.append(run([python, "-c", PANDAS_SCRIPT, csv])[0])
                ours.append(convert(kestrin, argv, csv_dir)[0])
            factor = statistics.median(p / k for p, k in zip(pandas_times, ours))
            print("  pandas read_csv + groupby: %.3f s CPU, %.1f times kestrin, goal at least "
                  "%.0f: %s" % (statistics.median(pandas_times), factor, PANDAS_GOAL,
                                "met" if factor >= PANDAS_GOAL else "MISSED"))
            ok = ok and factor >= PANDAS_GOAL
        else:
            print("  pandas: not installed, not compared")

    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
