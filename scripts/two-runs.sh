#!/usr/bin/env bash
# Two runs started together in one directory, TIMES times over: each time,
# the log and the output must be the whole files of one of the two runs (as
# that run writes them alone), a run refused because the other holds the
# directory must say so in its one line with exit status 5, and a run that
# went ahead must say what it says alone.
#
#   bash scripts/two-runs.sh [KESTRIN [TIMES]]    (build/kestrin, 100)
#
# Pairs: the README's two LCD CSV runs (on the samples of examples/lcd-csv),
# and an --lcd-dir run of
# the example year beside an --lcd-csv run of a test file in the same
# directory. Exit status 0 when every try passed.
set -uo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
kestrin="$(realpath "${1:-$repo/build/kestrin}")"
times="${2:-100}"
shared="$repo/examples"
[[ -x "$kestrin" ]] || { echo "two-runs.sh: no program at $kestrin" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dir="$work/runs"
mkdir "$dir"
failures=0

fail() {
  echo "two-runs.sh: $*" >&2
  failures=$((failures + 1))
}

# Runs the command line $2... alone, from a directory without the two
# files, and keeps what it gives as lone-$1.*.
run_alone() {
  local r="$1"
  shift
  rm -f "$dir/KESTRIN.Output.CSV" "$dir/KESTRIN.Logging.CSV"
  "$kestrin" "$@" >"$work/lone-$r.out" 2>"$work/lone-$r.err"
  echo $? >"$work/lone-$r.status"
  cp "$dir/KESTRIN.Logging.CSV" "$work/lone-$r.log"
  cp "$dir/KESTRIN.Output.CSV" "$work/lone-$r.csv"
}

# Runs one pair TIMES times. $1: name; $2 and $3: the two command lines
# (words separated by blanks; no word holds a blank).
run_pair() {
  local name="$1" a b
  read -r -a a <<<"$2"
  read -r -a b <<<"$3"
  local refusal="kestrin: another run holds $dir; nothing was touched, run again once it has ended"

  # Each run alone, from a directory without the two files.
  run_alone a "${a[@]}"
  run_alone b "${b[@]}"
  local r

  local try refused_a=0 refused_b=0 both=0 not_whole=0 silent=0
  for ((try = 1; try <= times; try++)); do
    rm -f "$dir/KESTRIN.Output.CSV" "$dir/KESTRIN.Logging.CSV"
    "$kestrin" "${a[@]}" >"$work/a.out" 2>"$work/a.err" &
    local pid=$!
    "$kestrin" "${b[@]}" >"$work/b.out" 2>"$work/b.err"
    echo $? >"$work/b.status"
    wait "$pid"
    echo $? >"$work/a.status"

    local ran=()
    for r in a b; do
      local status
      status="$(cat "$work/$r.status")"
      if [[ "$status" == 5 ]]; then
        if [[ "$(cat "$work/$r.err")" != "$refusal" || -s "$work/$r.out" ]]; then
          fail "$name try $try: run $r refused without saying why: $(cat "$work/$r.err")"
          silent=$((silent + 1))
        fi
      elif [[ "$status" == "$(cat "$work/lone-$r.status")" ]] &&
        cmp -s "$work/$r.err" "$work/lone-$r.err" && cmp -s "$work/$r.out" "$work/lone-$r.out"; then
        ran+=("$r")
      else
        fail "$name try $try: run $r ended with status $status: $(cat "$work/$r.err")"
      fi
    done
    case "$(cat "$work/a.status") $(cat "$work/b.status")" in
      "5 5") fail "$name try $try: both runs were refused" ;;
      "5 "*) refused_a=$((refused_a + 1)) ;;
      *" 5") refused_b=$((refused_b + 1)) ;;
      *) both=$((both + 1)) ;;
    esac

    # The two files are those of one run that went ahead, whole.
    local whole=no
    for r in "${ran[@]}"; do
      if cmp -s "$dir/KESTRIN.Logging.CSV" "$work/lone-$r.log" &&
        cmp -s "$dir/KESTRIN.Output.CSV" "$work/lone-$r.csv"; then
        whole=yes
      fi
    done
    if [[ "$whole" == no ]]; then
      fail "$name try $try: the log and the output are not one run's whole files"
      not_whole=$((not_whole + 1))
    fi
    if compgen -G "$dir/KESTRIN.*.CSV.~kestrin-*.tmp" >/dev/null; then
      fail "$name try $try: a temporary output file was left behind"
    fi
  done
  echo "$name: $times tries: $((refused_a + refused_b)) with one run refused" \
    "(first $refused_a, second $refused_b), $both with both runs going ahead;" \
    "$not_whole tries without one run's whole log and output," \
    "$silent refusals that did not say why"
}

# The README's two CSV runs.
cp "$shared/lcd-csv/lincoln-2023-v2-partial.csv" "$shared/lcd-csv/atlanta-2020-v1-partial.csv" "$dir/"
run_pair "README CSV runs" \
  "--lcd-csv $dir/lincoln-2023-v2-partial.csv --zone 311090" \
  "--lcd-csv $dir/atlanta-2020-v1-partial.csv --zone 131210 --min-coverage 70"
rm -f "$dir"/*.csv "$dir"/*.CSV

# Both inputs in one directory.
cp "$repo"/examples/lcd/*.txt "$repo/tests/fixtures-csv/v2-two-months.csv" "$dir/"
run_pair "--lcd-dir beside --lcd-csv" \
  "--lcd-dir $dir --zone 191530" \
  "--lcd-csv $dir/v2-two-months.csv --zone 131215 --min-coverage 0"

if ((failures > 0)); then
  echo "two-runs.sh: $failures failures" >&2
  exit 1
fi
