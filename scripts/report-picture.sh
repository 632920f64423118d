#!/usr/bin/env bash
# Converts a copy of the example year and saves chromium's picture of the top
# of its QA report as docs/report.png (the picture in the README).
#
#   bash scripts/report-picture.sh [KESTRIN]
set -euo pipefail
cd "$(dirname "$0")/.."
kestrin=${1:-build/kestrin}
[ -x "$kestrin" ] || bash scripts/build.sh
command -v chromium >/dev/null || bash scripts/install-deps.sh chromium
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/2012" "$work/profile"
cp examples/lcd/*.txt "$work/2012/"
"$kestrin" --lcd-dir "$work/2012" --zone 191530
chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
  --window-size=800,1250 --screenshot="$work/report.png" "file://$work/2012/KESTRIN.Report.html" \
  2>/dev/null
cp "$work/report.png" docs/report.png
echo "wrote docs/report.png"
