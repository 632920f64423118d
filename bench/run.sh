#!/usr/bin/env bash
# Builds kestrin as scripts/build.sh does (RelWithDebInfo, with its dialog
# module where Qt is installed, which a batch run does not load) into
# build-bench/ and runs bench/bench.py: both inputs (an ASCII
# year of 12 files of 20 MB, an LCD CSV file of 750 MB) against wc -l in the
# same run, the peak memory of each from about 1 MB up, and pandas on the
# CSV file where it is installed. Fails when a goal is missed. Not part of
# the tests; the data (about 1 GB) stays in build-bench/data for later runs.
# Then bench/area_bench.py: an area run of 100 Georgia counties from 30
# station-year LCD CSV files (10 stations x 3 years, 140 MB) against an area
# run of one county over the same files, and its peak memory for 10 and 100
# counties and for 10 and 30 files. `--only area` runs that one alone,
# `--only ascii|csv` leaves it out.
#
#   bash bench/run.sh [--mb N] [--csv-mb N] [--big-gb N] [--runs N] [--only ascii|csv|area]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target kestrin >/dev/null
only=""
runs=()
previous=""
for word in "$@"; do
  [[ "$previous" == "--only" ]] && only="$word"
  [[ "$previous" == "--runs" ]] && runs=(--runs "$word")
  previous="$word"
done
status=0
if [[ "$only" != "area" ]]; then
  python3 bench/bench.py --kestrin build-bench/kestrin --work build-bench/data "$@" || status=1
fi
if [[ -z "$only" || "$only" == "area" ]]; then
  python3 bench/area_bench.py --kestrin build-bench/kestrin --work build-bench/data \
    "${runs[@]}" || status=1
fi
exit "$status"
