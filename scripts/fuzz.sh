#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# each of them for SECONDS seconds (default 60), one after the other; with
# TARGET names (free_form input_file lcd_file lcd_csv csv_record line_layout
# month_judge) only those.
#
#   bash scripts/fuzz.sh [SECONDS [TARGET...]]
#
# Each target starts from its committed seeds (fuzz/corpus/<target>), seeds
# made from the LCD files of tests/fixtures and examples/lcd (and the LCD CSV
# files of tests/fixtures-csv), and whatever
# earlier runs added to build-fuzz/corpus/<target>. An input that crashes or
# breaks a property is kept as build-fuzz/findings/<target>-crash-*, and the
# script fails. KESTRIN_WERROR=ON in the environment makes compiler warnings
# errors (CI).
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
root=$PWD
out=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$out" -DKESTRIN_FUZZ=ON -DKESTRIN_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_WERROR="${KESTRIN_WERROR:-OFF}" >/dev/null
targets=(free_form input_file lcd_file lcd_csv csv_record line_layout month_judge)
if [ $# -gt 1 ]; then targets=("${@:2}"); fi
cmake --build "$out" -j2 --target "${targets[@]/%/_fuzzer}" >/dev/null

# Seeds from the LCD files of the repository: the header lines and the
# summary lines as single lines, short versions of whole files (the first
# 12 and the last 24 lines), and the same files behind a list of reads.
seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{free_form,input_file,lcd_file,lcd_csv,csv_record,line_layout,month_judge}
mapfile -d '' lcd_files < <(find tests/fixtures tests/fixtures-faults examples/lcd -name '*.txt' \
                              -size -1000k -print0 2>/dev/null | sort -z)
n=0
for f in "${lcd_files[@]}"; do
  n=$((n + 1))
  { head -n 12 "$f"; tail -n 24 "$f"; } >"$seeds/lcd_file/file-$n"
  { printf '\x30'; printf '\x01\x00\x00\x03\x02%.0s' {1..9}; printf '\x00\x00\x03';
    cat "$seeds/lcd_file/file-$n"; } >"$seeds/input_file/file-$n"
  { head -n 5 "$f"; tail -n 24 "$f"; } | split -l 1 - "$seeds/free_form/line-$n-"
  tail -n 24 "$f" | while IFS= read -r line; do
    printf '\x01\x00\x00\x00\x9c\xfe\x03\x00\x00\x00\x50\x42\x00\x00\x86\x42\x04\x02\x01\x81%s' \
      "$line"
  done | split -b 80 - "$seeds/line_layout/row-$n-"
done

for f in tests/fixtures-csv/*.csv; do
  if [ -f "$f" ]; then cp "$f" "$seeds/lcd_csv/"; fi
done
# The two ways of reading records: the columns the LCD CSV reader takes from
# each layout (and every column), reads whole and cut short, before the
# first lines of the CSV files.
n=0
for f in tests/fixtures-csv/*.csv examples/lcd-csv/*.csv; do
  [ -f "$f" ] || continue
  for prefix in '\x05\x00\x01\x02\x2c\x31\x00' '\x05\x00\x01\x06\x0a\x0f\x05' \
                '\x08\x00\x01\x02\x03\x04\x05\x06\x07\x3d' '\x00\x00'; do
    n=$((n + 1))
    { printf "$prefix"; head -c 8000 "$f"; } >"$seeds/csv_record/file-$n"
  done
done

mkdir -p "$out/findings" "$out/logs"
declare -A max_len=([free_form]=2048 [input_file]=4096 [lcd_file]=8192 [lcd_csv]=8192
                    [csv_record]=8192 [line_layout]=1024 [month_judge]=2048)
declare -A dict=([free_form]=fuzz/lcd.dict [input_file]=fuzz/lcd.dict [lcd_file]=fuzz/lcd.dict
                 [lcd_csv]=fuzz/csv.dict [csv_record]=fuzz/csv.dict)
status=0
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t"
  dict_option=()
  [ -z "${dict[$t]:-}" ] || dict_option=(-dict="${dict[$t]}")
  log=$out/logs/$t.log
  set +e
  "$out/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len="${max_len[$t]}" \
    -print_final_stats=1 -artifact_prefix="$out/findings/$t-" "${dict_option[@]}" \
    "$out/corpus/$t" "fuzz/corpus/$t" "$seeds/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  units=$(find "$out/corpus/$t" -type f | wc -l)
  if [ "$rc" -eq 0 ]; then
    echo "fuzz $t: ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}, corpus $units, no finding"
  else
    echo "fuzz $t: FAILED (exit $rc); see $root/$log and $root/$out/findings/"
    grep -E 'ERROR|property failed|SUMMARY|Test unit written' "$log" | head -n 10 || true
    status=1
  fi
done
exit "$status"
