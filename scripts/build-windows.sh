#!/usr/bin/env bash
# Cross-builds the Windows programs into build-win/ with mingw-w64 (64-bit,
# posix threads, linked statically). Installs what is missing first: the
# cross compiler, Wine and Xvfb (to run the tests) and the GoogleTest
# sources. Uses ccache when it is installed. KESTRIN_WERROR=ON in the
# environment makes compiler warnings errors (CI).
#
#   bash scripts/build-windows.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

# fonts-wine: the Marlett font of the caption buttons and Wine's Tahoma.
bash scripts/install-deps.sh cmake make python3 g++-mingw-w64-x86-64-posix wine wine64 fonts-wine \
  xvfb googletest

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_WERROR="${KESTRIN_WERROR:-OFF}" "${launcher[@]}" \
  >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build-win -j"$(nproc)" "${targets[@]}"
