#!/usr/bin/env bash
# The program as `cmake --install` lays it out: installed into a fresh
# prefix and started from another directory without a display, it must find
# its dialog module (the lines that say no display can be opened, status 0),
# and with the module gone it must say so and print its usage (status 2).
#
#   bash tests/installed_program.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

expected='kestrin: no display is available, so the options dialog cannot be shown.
To convert without the dialog, run: kestrin --lcd-dir DIR --zone ZONE (or, for an LCD CSV file: kestrin --lcd-csv FILE --zone ZONE)'
cd /
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kestrin" 2>"$prefix/err") ||
  status=$?
if [ "$status" -ne 0 ] || [ "$out" != "$expected" ] || [ -s "$prefix/err" ]; then
  echo "installed kestrin without a display: status $status, standard output:"
  echo "$out"
  echo "standard error:"
  cat "$prefix/err"
  exit 1
fi

modules=$(find "$prefix" -name kestrin-dialog.so)
if [ "$(echo "$modules" | wc -l)" -ne 1 ] || [ -z "$modules" ]; then
  echo "expected one kestrin-dialog.so under the prefix, found: $modules"
  exit 1
fi
rm "$modules"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kestrin" >"$prefix/out" \
  2>"$prefix/err" || status=$?
if [ "$status" -ne 2 ] || [ -s "$prefix/out" ] ||
   ! head -n 1 "$prefix/err" | grep -q '^kestrin: the options dialog cannot be shown: ' ||
   ! grep -q -- '--lcd-dir DIR --zone ZONE' "$prefix/err"; then
  echo "installed kestrin without its module: status $status, standard error:"
  cat "$prefix/err"
  exit 1
fi
echo "installed program: finds its dialog module; without it, says so and prints its usage"
