#!/usr/bin/env bash
# Builds kestrin as scripts/build.sh does (RelWithDebInfo) into build-bench/ and runs bench/bench.py:
# a year of 12 LCD files of 20 MB each, timed against wc -l, and the peak
# memory of the conversion for 1 MB and 240 MB of input. Not part of the
# tests; the data (about 250 MB) stays in build-bench/data for later runs.
#
#   bash bench/run.sh [--mb N] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >/dev/null
cmake --build build-bench -j2 --target kestrin >/dev/null
python3 bench/bench.py --kestrin build-bench/kestrin --work build-bench/data "$@"
