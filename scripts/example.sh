#!/usr/bin/env bash
# From a new machine to the converted bundled example: installs what is
# missing, builds, converts a copy of examples/lcd and shows the first rows.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
rm -rf build/example && mkdir -p build/example && cp examples/lcd/*.txt build/example/
./build/kestrin --lcd-dir build/example --zone 191530
echo "--- first rows of build/example/KESTRIN.Output.CSV"
head -n 8 build/example/KESTRIN.Output.CSV
