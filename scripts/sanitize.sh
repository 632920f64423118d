#!/usr/bin/env bash
# Builds the whole project (library, program, dialog, tests) with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# every test under them. Any sanitizer report fails the run: every program
# (the test binaries and the kestrin runs they start) stops at its first
# report with a non-zero status, which fails its test; AddressSanitizer and
# LeakSanitizer reports are also kept under build-asan/sanitizer-reports/
# and fail the run even where a test would not look at the status. (GCC's
# UBSan runtime writes to standard error whatever log_path says.)
# KESTRIN_WERROR=ON in the environment makes compiler warnings errors (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build-asan

cmake -S . -B "$out" -DKESTRIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIN_WERROR="${KESTRIN_WERROR:-OFF}" >/dev/null
cmake --build "$out" -j2

reports=$root/$out/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

status=0
(cd "$out" && ctest --output-on-failure -j2) || status=1
if compgen -G "$reports/*" >/dev/null; then
  echo "sanitize: reports found:"
  for f in "$reports"/*; do
    echo "--- $f"
    head -n 40 "$f"
  done
  status=1
fi
if [ "$status" -eq 0 ]; then echo "sanitize: all tests passed, no sanitizer report"; fi
exit "$status"
