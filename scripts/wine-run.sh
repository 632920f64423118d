#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's Wine session (started
# when it is not running yet; see wine-env.sh). ctest's emulator for the
# cross build: wine-run.sh PROGRAM.exe [ARGS...].
set -uo pipefail
# shellcheck source=wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
kestrin_wine_start || exit 1
exec "$KESTRIN_WINE" "$@"
