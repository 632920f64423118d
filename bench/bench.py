#!/usr/bin/env python3
"""Throughput and memory of the batch conversion on large LCD files.

Makes a year of large LCD files (12 monthly files of --mb megabytes each:
header lines 1 to 4, a long body of observation lines, the 24-line hourly
summary) and a small year of the same shape (about 1 MB in all), then:

- times `kestrin --lcd-dir DIR --zone ZONE` over the large year against
  `wc -l` over the same 12 files, both with the files in the page cache,
  taking the best of --runs runs of each, and prints the ratio;
- prints the peak resident memory of the conversion of the small and of the
  large year (from wait4, in kilobytes).

Goal: the conversion within 2 times `wc -l`, and the same peak memory for
both sizes.

  python3 bench/bench.py --kestrin build-bench/kestrin --work build-bench/data
"""

import argparse
import os
import subprocess
import sys
import time

ZONE = "191530"
MONTHS = ["JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
          "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"]
EOL = "\r\n"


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


def write_year(directory, bytes_per_file):
    os.makedirs(directory, exist_ok=True)
    for month in range(1, 13):
        path = os.path.join(directory, "LCD_94910_2012%02d.txt" % month)
        if os.path.exists(path) and os.path.getsize(path) >= bytes_per_file:
            continue
        head = (EOL.join(['"%s 2012 WATERLOO IA"' % MONTHS[month - 1],
                          "UNEDITED LOCAL CLIMATOLOGICAL DATA",
                          "HOURLY_OBSERVATIONS_TABLE",
                          '"STATION WATERLOO REGIONAL MUNICIPAL AIRPORT 94910 LAT 42.55 LON -92.40"',
                          "WBAN,Date,Time,StationType,SkyCondition,Visibility,DryBulbFarenheit"])
                + EOL)
        block = observation_block(month).encode("ascii")
        tail = ("HOURLY SUMMARY" + EOL + summary(month)).encode("ascii")
        with open(path + ".part", "wb") as f:
            f.write(head.encode("ascii"))
            written = len(head)
            while written + len(tail) < bytes_per_file:
                f.write(block)
                written += len(block)
            f.write(tail)
        os.replace(path + ".part", path)
    return sorted(os.path.join(directory, n) for n in os.listdir(directory)
                  if n.endswith(".txt"))


def run(argv, cwd=None):
    """Runs argv with its output thrown away; returns (seconds, peak RSS kB)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit("%s failed (%d): %s" % (argv[0], proc.returncode, err))
    return seconds, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--mb", type=int, default=20, help="size of each large file")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    kestrin = os.path.abspath(args.kestrin)

    large_dir = os.path.join(args.work, "large")
    small_dir = os.path.join(args.work, "small")
    large = write_year(large_dir, args.mb * 1000 * 1000)
    small = write_year(small_dir, 1000 * 1000 // 12)
    large_bytes = sum(os.path.getsize(p) for p in large)
    small_bytes = sum(os.path.getsize(p) for p in small)

    # Warm the page cache: both programs then read from memory.
    for path in large + small:
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass

    convert = [kestrin, "--lcd-dir", os.path.abspath(large_dir), "--zone", ZONE]
    count = ["wc", "-l"] + [os.path.abspath(p) for p in large]
    wc_times = []
    kestrin_times = []
    large_peaks = []
    for _ in range(args.runs):
        # Alternate, so that both see the same state of the machine.
        wc_times.append(run(count)[0])
        seconds, peak = run(convert)
        kestrin_times.append(seconds)
        large_peaks.append(peak)
    small_peak = max(run([kestrin, "--lcd-dir", os.path.abspath(small_dir), "--zone", ZONE])[1]
                     for _ in range(3))

    wc_best = min(wc_times)
    kestrin_best = min(kestrin_times)
    ratio = kestrin_best / wc_best
    mb = large_bytes / 1e6
    print("input: 12 files, %.1f MB (large); %.2f MB (small)" % (mb, small_bytes / 1e6))
    print("wc -l:   best %.3f s of %d (%.0f MB/s)" % (wc_best, args.runs, mb / wc_best))
    print("kestrin: best %.3f s of %d (%.0f MB/s)" % (kestrin_best, args.runs, mb / kestrin_best))
    print("ratio kestrin / wc -l: %.2f (goal: at most 2)" % ratio)
    print("peak memory: %d kB for %.2f MB, %d kB for %.1f MB"
          % (small_peak, small_bytes / 1e6, max(large_peaks), mb))


if __name__ == "__main__":
    main()
