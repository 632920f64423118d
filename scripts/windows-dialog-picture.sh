#!/usr/bin/env bash
# Draws the Win32 options dialog under Wine and Xvfb and saves a screenshot
# of it as docs/dialog-windows.png (or the file given), after a directory and
# a zone were typed: C:\LCD\2012 and 191530, or PATH and ZONE (a PATH that
# ends in ".csv" shows an LCD CSV file).
#
#   bash scripts/windows-dialog-picture.sh [OUT.png [PATH ZONE]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/dialog-windows.png}")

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

"$KESTRIN_WINE" build-win/kestrin_win32_dialog_picture.exe "$(winepath -w "$work/stop" 2>/dev/null ||
  echo "Z:${work//\//\\}\\stop")" "${@:2}" >"$work/out" 2>"$work/err" </dev/null &
picture_pid=$!
for _ in $(seq 300); do
  grep -q '^window ' "$work/out" 2>/dev/null && break
  kill -0 "$picture_pid" 2>/dev/null || break
  sleep 0.1
done
read -r _ x y width height < <(grep '^window ' "$work/out") || {
  echo "windows-dialog-picture: the dialog did not show" >&2
  cat "$work/err" >&2
  exit 1
}
mkdir -p "$(dirname "$out")"
import -display "$DISPLAY" -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
echo "Wrote $out (${width} x ${height})"
