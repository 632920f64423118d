#!/usr/bin/env bash
# A Linux run and a Windows run (kestrin.exe under Wine) in one directory, as
# two computers on one network share: whichever holds the directory, the
# other is refused with status 5 and touches nothing, and the temporary files
# of the run that holds it are not deleted. Each holder is stopped (SIGSTOP)
# while it reads, the other program runs beside it, then the holder goes on
# and must complete.
#
#   bash scripts/lock-across-systems.sh
#
# Any difference fails the script (exit status 1).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

bash scripts/build.sh
bash scripts/build-windows.sh kestrin

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
work=$(mktemp -d)
holder=
cleanup() {
  if [ -n "$holder" ]; then
    kill -CONT "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
  fi
  rm -rf "$work"
  kestrin_wine_stop
}
trap cleanup EXIT
kestrin_wine_start

linux_program=$repo/build/kestrin
windows_program=$repo/build-win/kestrin.exe
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# A directory whose run takes long enough to be caught while it reads: the
# example year, with January's observations repeated to some 60 MB.
dir=$work/share
mkdir "$dir"
cp examples/lcd/*.txt "$dir/"
january=$(ls "$dir"/*01.txt)
{
  head -n 5 "$january"
  body=$(sed -n '6,200p' "$january")
  for _ in $(seq 1 2000); do printf '%s\n' "$body"; done
  tail -n 24 "$january"
} >"$dir/big.tmp"
mv "$dir/big.tmp" "$january"

# The names in the directory with the size of each, to show what a run
# touched.
listing() { (cd "$dir" && find . -maxdepth 1 -type f -printf '%f %s\n' | sort); }

# Waits until the run of process $1 has taken the lock: its temporary log
# is there. Then stops it.
stop_when_holding() {
  local pid=$1
  for _ in $(seq 1 4000); do
    if compgen -G "$dir/KESTRIN.Logging.CSV.~kestrin-*.tmp" >/dev/null; then
      kill -STOP "$pid"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  return 1
}

# $1 holds the directory ("linux" or "windows"); the other is refused.
try_pair() {
  local first=$1 status=0 before after err
  rm -f "$dir"/KESTRIN.Output.CSV "$dir"/KESTRIN.Logging.CSV
  if [ "$first" = linux ]; then
    "$linux_program" --lcd-dir "$dir" --zone 191530 >"$work/holder.out" 2>&1 &
  else
    "$KESTRIN_WINE" "$windows_program" --lcd-dir "Z:${dir//\//\\}" --zone 191530 \
      >"$work/holder.out" 2>&1 &
  fi
  holder=$!
  if ! stop_when_holding "$holder"; then
    fail "$first run was not caught holding the directory"
    wait "$holder" || true
    holder=
    return
  fi
  before=$(listing)
  if [ "$first" = linux ]; then
    "$KESTRIN_WINE" "$windows_program" --lcd-dir "Z:${dir//\//\\}" --zone 191530 \
      >"$work/second.out" 2>"$work/second.err" || status=$?
  else
    "$linux_program" --lcd-dir "$dir" --zone 191530 >"$work/second.out" \
      2>"$work/second.err" || status=$?
  fi
  after=$(listing)
  err=$(tr -d '\r' <"$work/second.err")
  [ "$status" = 5 ] || fail "beside a $first run: status $status, not 5: $err"
  case $err in
  "kestrin: another run holds "*"; nothing was touched, run again once it has ended") ;;
  *) fail "beside a $first run: standard error: $err" ;;
  esac
  [ "$before" = "$after" ] || fail "beside a $first run the directory changed:
$before
---
$after"
  kill -CONT "$holder"
  status=0
  wait "$holder" || status=$?
  holder=
  [ "$status" = 0 ] || fail "the $first run ended with status $status: $(cat "$work/holder.out")"
  if compgen -G "$dir/KESTRIN.*.~kestrin-*" >/dev/null; then
    fail "the $first run left temporary files: $(ls "$dir")"
  fi
  [ "$(wc -l <"$dir/KESTRIN.Output.CSV")" = 289 ] || fail "the $first run wrote no table"
  echo "$first run held the directory; the other was refused with status 5"
}

try_pair linux
try_pair windows
exit "$failed"
