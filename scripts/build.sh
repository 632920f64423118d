#!/usr/bin/env bash
# Configures and builds into build/ (the program ends up at build/kestrin).
# KESTRIN_WERROR=ON in the environment makes compiler warnings errors (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_WERROR="${KESTRIN_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
