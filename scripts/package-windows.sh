#!/usr/bin/env bash
# Builds kestrin.exe (build-windows.sh) and packs what a Windows user needs
# into build-win/kestrin-windows.zip:
#
#   kestrin.exe                   the program, without its debugging data
#   README.txt                    README.md with CR LF line ends
#   example/2012/LCD_*.txt        the example year of examples/lcd
#
#   bash scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh kestrin

zip=build-win/kestrin-windows.zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The build keeps the debugging data in the program; the package does not.
x86_64-w64-mingw32-strip -o "$stage/kestrin.exe" build-win/kestrin.exe

python3 - "$zip" "$stage/kestrin.exe" README.md examples/lcd <<'EOF'
import os, sys, time, zipfile

zip_path, program, readme, examples = sys.argv[1:]
# Every entry gets the time of the newest input file, so that two packages
# of the same sources differ only where their contents do.
inputs = [program, readme] + [os.path.join(examples, n) for n in os.listdir(examples)]
stamp = time.localtime(max(os.path.getmtime(p) for p in inputs))[:6]

def add(archive, name, data):
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)

with open(readme, 'rb') as f:
    text = f.read().replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
tmp = zip_path + '.part'
with zipfile.ZipFile(tmp, 'w') as archive:
    with open(program, 'rb') as f:
        add(archive, 'kestrin.exe', f.read())
    add(archive, 'README.txt', text)
    for name in sorted(os.listdir(examples)):
        if name.endswith('.txt'):
            with open(os.path.join(examples, name), 'rb') as f:
                add(archive, 'example/2012/' + name, f.read())
os.replace(tmp, zip_path)
EOF

python3 - "$zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    if bad is not None:
        sys.exit('package-windows: %s is damaged in the zip' % bad)
    for info in archive.infolist():
        print('%10d  %s' % (info.file_size, info.filename))
EOF
echo "Wrote $zip ($(stat -c %s "$zip") bytes)"
