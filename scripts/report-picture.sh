#!/usr/bin/env bash
# Converts a copy of the example year and saves chromium's picture of the top
# of its QA report, down to the coverage map's heading, as docs/report.png
# (the picture in the README). The copy is converted in a temporary
# directory, whose name the picture shows as /home/user/LCD (the example path
# of the dialog's pictures), so that no path of this machine is drawn.
#
#   bash scripts/report-picture.sh [KESTRIN]
set -euo pipefail
cd "$(dirname "$0")/.."
kestrin=${1:-build/kestrin}
[ -x "$kestrin" ] || bash scripts/build.sh
command -v chromium >/dev/null || bash scripts/install-deps.sh chromium
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shown=/home/user/LCD
width=800
mkdir "$work/2012" "$work/profile"
cp examples/lcd/*.txt "$work/2012/"
"$kestrin" --lcd-dir "$work/2012" --zone 191530
page=$work/2012/KESTRIN.Report.html
grep -q "$work" "$page" || { echo "the report does not name $work: nothing to replace" >&2; exit 1; }
sed "s#$work#$shown#g" "$page" >"$work/report.html"
if grep -q "$work" "$work/report.html"; then
  echo "the picture's page still names $work" >&2
  exit 1
fi

browse() {
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
    "$@" 2>/dev/null
}
# Where the coverage map's heading starts at this width: the picture ends
# above it, so that it does not cut through a heading or the map. A copy of
# the page with a script that writes the place into the page tells it.
sed 's#</body>#<script>for (const h of document.querySelectorAll("h2")) if (h.textContent === "Coverage") document.body.dataset.cut = Math.floor(h.getBoundingClientRect().top + scrollY);</script></body>#' \
  "$work/report.html" >"$work/measure.html"
cut=$(browse --window-size=$width,2000 --dump-dom "file://$work/measure.html" |
  sed -n 's/.*data-cut="\([0-9]*\)".*/\1/p' | head -n 1)
[ -n "$cut" ] || { echo "chromium did not tell where the coverage heading starts" >&2; exit 1; }
browse --window-size=$width,$((cut - 4)) --screenshot="$work/report.png" "file://$work/report.html"
cp "$work/report.png" docs/report.png
echo "wrote docs/report.png ($width x $((cut - 4)) px, down to the coverage map's heading)"
