#!/usr/bin/env bash
# Draws the Win32 options dialog under Wine and Xvfb, after a directory (or
# an LCD CSV file) and a zone were typed into it, and saves a screenshot.
# Without arguments, draws the README's two pictures: docs/dialog-windows.png
# (the example year typed as C:\LCD\2012, zone 191530) and
# docs/dialog-csv-windows.png (the Atlanta sample of examples/lcd-csv typed
# as C:\LCD\atlanta-2020.csv, zone 131210). With arguments, draws OUT.png
# after PATH (of this machine) and ZONE were typed, PATH under the name
# SHOWN when it is given.
#
#   bash scripts/windows-dialog-picture.sh [OUT.png PATH ZONE [SHOWN]]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 0 ] && [ $# -ne 3 ] && [ $# -ne 4 ]; then
  echo "usage: bash scripts/windows-dialog-picture.sh [OUT.png PATH ZONE [SHOWN]]" >&2
  exit 2
fi

# ImageMagick's import takes the picture from the X display.
bash scripts/install-deps.sh imagemagick
bash scripts/build-windows.sh kestrin_win32_dialog_picture

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
started_here=false
if ! _kestrin_session_running; then started_here=true; fi
kestrin_wine_start
work=$(mktemp -d)
cleanup() {
  touch "$work/stop"
  [ -n "${picture_pid:-}" ] && wait "$picture_pid" 2>/dev/null || true
  rm -rf "$work"
  if $started_here; then kestrin_wine_stop; fi
}
trap cleanup EXIT

# The DOS name (Z:\...) under which Wine shows a path of this machine.
dos_path() {
  local full
  full=$(realpath -m "$1")
  echo "Z:${full//\//\\}"
}

# draw OUT.png PATH ZONE [SHOWN]
draw() {
  local out
  out=$(realpath -m "$1")
  rm -f "$work/stop" "$work/out" "$work/err"
  "$KESTRIN_WINE" build-win/kestrin_win32_dialog_picture.exe "$(dos_path "$work/stop")" \
    "$(dos_path "$2")" "${@:3}" >"$work/out" 2>"$work/err" </dev/null &
  picture_pid=$!
  for _ in $(seq 300); do
    grep -q '^window ' "$work/out" 2>/dev/null && break
    kill -0 "$picture_pid" 2>/dev/null || break
    sleep 0.1
  done
  local x y width height
  read -r _ x y width height < <(grep '^window ' "$work/out") || {
    echo "windows-dialog-picture: the dialog did not show what was typed" >&2
    cat "$work/err" >&2
    exit 1
  }
  mkdir -p "$(dirname "$out")"
  import -display "$DISPLAY" -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
  touch "$work/stop"
  wait "$picture_pid" || {
    echo "windows-dialog-picture: the dialog did not end as cancelled" >&2
    cat "$work/err" >&2
    exit 1
  }
  picture_pid=
  echo "Wrote $out (${width} x ${height})"
}

if [ $# -eq 0 ]; then
  draw docs/dialog-windows.png examples/lcd 191530 'C:\LCD\2012'
  draw docs/dialog-csv-windows.png examples/lcd-csv/atlanta-2020-v1-partial.csv 131210 \
    'C:\LCD\atlanta-2020.csv'
else
  draw "$@"
fi
