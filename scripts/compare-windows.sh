#!/usr/bin/env bash
# Runs the Linux program (build/kestrin) and the Windows program
# (build-win/kestrin.exe, under Wine) on the same inputs, each in a directory
# of its own, and compares what they leave: KESTRIN.Output.CSV and
# KESTRIN.Logging.CSV byte for byte, the exit statuses, and the console text
# once the paths in it are written the same way. Then an older, longer
# content is put into both files of each directory and both programs run
# again: kestrin.exe must replace them with the bytes of the Linux run (or,
# where the run is abandoned, keep them as the Linux program does).
#
#   bash scripts/compare-windows.sh
#
# The inputs: a copy of examples/lcd and of the fixture
# tests/fixtures/hourly_read_error (--lcd-dir), the LCD CSV fixture
# tests/fixtures-csv/v2-two-months.csv, and the NCEI samples of
# examples/lcd-csv.
# Any difference is shown and fails the script (exit status 1).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

bash scripts/build.sh
bash scripts/build-windows.sh kestrin

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  kestrin_wine_stop
}
trap cleanup EXIT
kestrin_wine_start

linux_program=$repo/build/kestrin
windows_program=$repo/build-win/kestrin.exe

# The Windows name of a Linux path: Wine's drive Z: is the root directory.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

failures=0
fail() {
  echo "MISMATCH: $*" >&2
  failures=$((failures + 1))
}

# Shows where two files differ, line by line, with their line ends visible
# (\r) and at most 40 lines of the difference.
show_difference() {
  diff -u --label "$3 (Linux)" --label "$3 (Windows)" <(sed -n "l 0" "$1") <(sed -n "l 0" "$2") |
    head -n 40 >&2 || true
}

compare_file() {  # LINUX_FILE WINDOWS_FILE WHAT
  if ! [ -e "$1" ] || ! [ -e "$2" ]; then
    [ -e "$1" ] || [ -e "$2" ] || return 0
    fail "$3: exists on one side only (Linux: $([ -e "$1" ] && echo yes || echo no))"
    return
  fi
  if ! cmp -s "$1" "$2"; then
    fail "$3: $(cmp "$1" "$2" 2>&1 || true)"
    show_difference "$1" "$2" "$3"
  fi
}

# The console texts in one form: the Linux run's lines with the CR LF line
# ends of a Windows console; the Windows run's with its directory named by
# the Linux one and "/" between names.
console_as_windows() {  # FILE
  python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read().replace(b"\n", b"\r\n"))' "$1"
}
console_with_linux_paths() {  # FILE WINDOWS_DIR LINUX_DIR
  python3 -c 'import sys
text = open(sys.argv[1], "rb").read()
text = text.replace(sys.argv[2].encode(), sys.argv[3].encode()).replace(b"\\", b"/")
sys.stdout.buffer.write(text)' "$@"
}

# The QA report with the time of the run masked, and, given the Windows
# run's directory and the Linux one, the Windows paths written the Linux way.
report_masked() {  # FILE [WINDOWS_DIR LINUX_DIR]
  python3 -c 'import re, sys
text = open(sys.argv[1], "rb").read()
if len(sys.argv) > 3:
    text = text.replace(sys.argv[2].encode(), sys.argv[3].encode()).replace(b"\\", b"/")
text = re.sub(rb"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC", b"(time of the run)", text)
sys.stdout.buffer.write(text)' "$@"
}

# Runs PROGRAM with ARGS, where {dir} stands for DIR, in the console's
# files NAME.out and NAME.err of DIR's parent; prints the exit status.
run_program() {  # NAME DIR PROGRAM ARGS...
  local name=$1 dir=$2 shown=$2
  shift 2
  local program=$1
  shift
  local args=() a
  [[ $program == *.exe ]] && shown=$(windows_path "$dir")
  for a in "$@"; do args+=("${a//\{dir\}/$shown}"); done
  local status=0
  if [[ $program == *.exe ]]; then
    "$KESTRIN_WINE" "$program" "${args[@]}" </dev/null >"$dir.$name.out" 2>"$dir.$name.err" ||
      status=$?
  else
    "$program" "${args[@]}" </dev/null >"$dir.$name.out" 2>"$dir.$name.err" || status=$?
  fi
  echo "$status"
}

# An older, longer content than any run writes: 400 rows of a table and 500
# lines of a log.
plant_old_files() {  # DIR
  python3 - "$1" <<'EOF'
import sys, os
d = sys.argv[1]
with open(os.path.join(d, 'KESTRIN.Output.CSV'), 'wb') as f:
    f.write(b' monthID, zoneID, hourID, temperature, relHumidity\r\n')
    f.write(b'99, 999999,99,999.9,999.\r\n' * 400)
with open(os.path.join(d, 'KESTRIN.Logging.CSV'), 'wb') as f:
    f.write(b'an older log line of an earlier run\r\n' * 500)
EOF
}

# One comparison: a name, the input files to copy into the directory, "--",
# then the arguments of both programs ({dir} is the directory).
compare_case() {
  local name=$1
  shift
  local inputs=()
  while [ "$1" != "--" ]; do
    inputs+=("$1")
    shift
  done
  shift
  local linux_dir=$work/linux/$name windows_dir=$work/windows/$name
  mkdir -p "$linux_dir" "$windows_dir"
  cp "${inputs[@]}" "$linux_dir/"
  cp "${inputs[@]}" "$windows_dir/"

  local started=$SECONDS
  local linux_status windows_status
  linux_status=$(run_program first "$linux_dir" "$linux_program" "$@")
  windows_status=$(run_program first "$windows_dir" "$windows_program" "$@")
  echo "$name: exit status $linux_status (Linux), $windows_status (Windows)"
  [ "$linux_status" = "$windows_status" ] ||
    fail "$name: exit status $linux_status on Linux, $windows_status on Windows"
  local f
  for f in KESTRIN.Output.CSV KESTRIN.Logging.CSV; do
    compare_file "$linux_dir/$f" "$windows_dir/$f" "$name: $f"
  done
  local windows_name
  windows_name=$(windows_path "$windows_dir")
  for f in out err; do
    console_as_windows "$linux_dir.first.$f" >"$linux_dir.first.$f.crlf"
    console_with_linux_paths "$windows_dir.first.$f" "$windows_name" "$linux_dir" \
      >"$windows_dir.first.$f.paths"
    compare_file "$linux_dir.first.$f.crlf" "$windows_dir.first.$f.paths" \
      "$name: standard $([ $f = out ] && echo output || echo error) (paths written the Linux way)"
  done
  # The QA report: the same bytes but for the time and the paths.
  if [ -e "$linux_dir/KESTRIN.Report.html" ] && [ -e "$windows_dir/KESTRIN.Report.html" ]; then
    report_masked "$linux_dir/KESTRIN.Report.html" >"$linux_dir.first.report"
    report_masked "$windows_dir/KESTRIN.Report.html" "$windows_name" "$linux_dir" \
      >"$windows_dir.first.report"
    compare_file "$linux_dir.first.report" "$windows_dir.first.report" \
      "$name: KESTRIN.Report.html (time masked, paths written the Linux way)"
  else
    compare_file "$linux_dir/KESTRIN.Report.html" "$windows_dir/KESTRIN.Report.html" \
      "$name: KESTRIN.Report.html"
  fi
  mkdir -p "$windows_dir.first"
  for f in KESTRIN.Output.CSV KESTRIN.Logging.CSV; do
    [ -e "$windows_dir/$f" ] && cp "$windows_dir/$f" "$windows_dir.first/"
  done

  # The second run, over older and longer files.
  plant_old_files "$linux_dir"
  plant_old_files "$windows_dir"
  linux_status=$(run_program second "$linux_dir" "$linux_program" "$@")
  windows_status=$(run_program second "$windows_dir" "$windows_program" "$@")
  [ "$linux_status" = "$windows_status" ] ||
    fail "$name, second run: exit status $linux_status on Linux, $windows_status on Windows"
  for f in KESTRIN.Output.CSV KESTRIN.Logging.CSV; do
    compare_file "$linux_dir/$f" "$windows_dir/$f" "$name, second run: $f"
  done
  if [ "$windows_status" = 0 ]; then
    # A completed run replaced the old files with what the first run wrote.
    for f in KESTRIN.Output.CSV KESTRIN.Logging.CSV; do
      compare_file "$windows_dir.first/$f" "$windows_dir/$f" "$name, second run replaced $f"
    done
  fi
  echo "$name: $((SECONDS - started)) s; output $(wc -l <"$windows_dir/KESTRIN.Output.CSV") lines," \
    "log $(wc -l <"$windows_dir/KESTRIN.Logging.CSV") lines after the second run"
}

compare_case example-year "$repo"/examples/lcd/*.txt -- --lcd-dir '{dir}' --zone 191530
# A value that does not convert: console lines on standard output, the run
# abandoned.
compare_case read-error "$repo"/tests/fixtures/hourly_read_error/input/* -- \
  --lcd-dir '{dir}' --zone 191530
compare_case csv-fixture "$repo/tests/fixtures-csv/v2-two-months.csv" -- \
  --lcd-csv '{dir}/v2-two-months.csv' --zone 131210 --min-coverage 0

samples=$repo/examples/lcd-csv
compare_case csv-lincoln "$samples/lincoln-2023-v2-partial.csv" -- \
  --lcd-csv '{dir}/lincoln-2023-v2-partial.csv' --zone 311090
compare_case csv-atlanta "$samples/atlanta-2020-v1-partial.csv" -- \
  --lcd-csv '{dir}/atlanta-2020-v1-partial.csv' --zone 131210 --min-coverage 70
# At the default coverage February is short of days: January alone is written.
compare_case csv-atlanta-short-february "$samples/atlanta-2020-v1-partial.csv" -- \
  --lcd-csv '{dir}/atlanta-2020-v1-partial.csv' --zone 131210

if [ "$failures" -gt 0 ]; then
  echo "compare-windows: $failures difference(s) between the Linux and the Windows runs" >&2
  exit 1
fi
echo "compare-windows: the Linux and the Windows runs agree"
