#!/usr/bin/env bash
# Builds the Windows programs (build-windows.sh) and runs their tests with
# ctest under Wine: the core suite with the Windows-only tests
# (kestrin_tests.exe, in a few shards run side by side), and the Win32
# dialog tests on the session's Xvfb display. The Wine session (wine-env.sh)
# is started first, with its output detached, and stopped at the end by its
# process ids.
#
#   bash scripts/test-windows.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
trap kestrin_wine_stop EXIT
kestrin_wine_start
cd build-win
ctest --output-on-failure -j"$(nproc)" "$@" </dev/null
