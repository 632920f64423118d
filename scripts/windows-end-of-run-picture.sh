#!/usr/bin/env bash
# Draws the message box that ends a dialog run of kestrin.exe under Wine and
# Xvfb and saves a screenshot of it as docs/end-of-run-windows.png (or the
# file given). The example year is copied to C:\LCD\2012 of the Wine prefix,
# the real program is started without arguments, that directory and zone
# 191530 are typed into its dialog and OK is clicked.
#
#   bash scripts/windows-end-of-run-picture.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/end-of-run-windows.png}")

# ImageMagick's import takes the picture from the X display.
bash scripts/install-deps.sh imagemagick
bash scripts/build-windows.sh kestrin kestrin_end_of_run_picture_win32

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
started_here=false
if ! _kestrin_session_running; then started_here=true; fi
kestrin_wine_start
work=$(mktemp -d)
lcd=$WINEPREFIX/drive_c/LCD/2012
if [ -e "$lcd" ]; then
  echo "windows-end-of-run-picture: $lcd exists already; remove it first" >&2
  exit 1
fi
cleanup() {
  touch "$work/stop"
  [ -n "${picture_pid:-}" ] && wait "$picture_pid" 2>/dev/null || true
  rm -rf "$work" "$lcd"
  rmdir "$(dirname "$lcd")" 2>/dev/null || true
  if $started_here; then kestrin_wine_stop; fi
}
trap cleanup EXIT
mkdir -p "$lcd"
cp examples/lcd/*.txt "$lcd/"

"$KESTRIN_WINE" build-win/kestrin_end_of_run_picture_win32.exe 'Z:\'"${PWD//\//\\}"'\build-win\kestrin.exe' \
  'C:\LCD\2012' 191530 "Z:${work//\//\\}\\stop" >"$work/out" 2>"$work/err" </dev/null &
picture_pid=$!
for _ in $(seq 600); do
  grep -q '^window ' "$work/out" 2>/dev/null && break
  kill -0 "$picture_pid" 2>/dev/null || break
  sleep 0.1
done
read -r _ x y width height < <(grep '^window ' "$work/out") || {
  echo "windows-end-of-run-picture: the end-of-run box did not show" >&2
  cat "$work/err" >&2
  exit 1
}
mkdir -p "$(dirname "$out")"
import -display "$DISPLAY" -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
touch "$work/stop"
status=0
wait "$picture_pid" || status=$?
picture_pid=
grep '^text ' "$work/out" | sed 's/^text /The box says: /'
if [ "$status" -ne 0 ]; then
  echo "windows-end-of-run-picture: the run did not end well (status $status)" >&2
  cat "$work/err" >&2
  exit 1
fi
echo "Wrote $out (${width} x ${height})"
