#!/usr/bin/env bash
# clang-tidy (configuration: .clang-tidy) and cppcheck (configuration:
# .cppcheck-suppressions) over the sources of src/, the core and the Qt
# dialog; the tests (*_test.cc, *_qtest.cc) are not analysed. Any finding
# fails the run.
#
# clang-tidy takes the compile commands of build/ (configured here when
# missing, with KESTRIN_WERROR from the environment as scripts/build.sh
# does; the dialog's files are analysed when Qt was found there).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KESTRIN_ANALYSIS_BUILD:-build}

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -DKESTRIN_WERROR="${KESTRIN_WERROR:-OFF}" >/dev/null
fi
# The dialog's generated headers (ui_*.h, moc) must exist for clang-tidy.
if grep -q kestrin_options "$build/compile_commands.json"; then
  cmake --build "$build" -j2 --target kestrin_options_autogen >/dev/null
fi

mapfile -t sources < <(python3 - "$build" <<'PY'
import json, os, sys
build = sys.argv[1]
root = os.getcwd()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if path.startswith("src/") and not path.endswith(("_test.cc", "_qtest.cc")):
        print(path)
PY
)
echo "static analysis: ${#sources[@]} files"

status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${sources[@]}" |
    xargs -P 2 -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
  status=1
fi
grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' "$log" || true
if [ "$status" -ne 0 ]; then echo "clang-tidy: findings above"; else echo "clang-tidy: clean"; fi

if ! cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
    --enable=warning,performance,portability --inline-suppr \
    --suppressions-list=.cppcheck-suppressions -I src \
    "${sources[@]}"; then
  echo "cppcheck: findings above"
  status=1
else
  echo "cppcheck: clean"
fi
exit "$status"
