#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# With PACKAGE arguments, installs those instead (the Windows build's tools).
#
#   bash scripts/install-deps.sh [PACKAGE...]
set -euo pipefail
packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev qt6-base-dev qt6-base-dev-tools libgl-dev
          clang clang-tidy cppcheck fonts-liberation libclang-rt-14-dev python3 chromium)
if [ $# -gt 0 ]; then packages=("$@"); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
