#!/usr/bin/env bash
# Builds kestrin as scripts/build.sh does (RelWithDebInfo, with its dialog
# module where Qt is installed, which a batch run does not load) into
# build-bench/ and runs bench/bench.py: both inputs (an ASCII
# year of 12 files of 20 MB, an LCD CSV file of 750 MB) against wc -l in the
# same run, the peak memory of each from about 1 MB up, and pandas on the
# CSV file where it is installed. Fails when a goal is missed. Not part of
# the tests; the data (about 1 GB) stays in build-bench/data for later runs.
#
#   bash bench/run.sh [--mb N] [--csv-mb N] [--big-gb N] [--runs N] [--only ascii|csv]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target kestrin >/dev/null
python3 bench/bench.py --kestrin build-bench/kestrin --work build-bench/data "$@"
