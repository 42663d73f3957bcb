#!/usr/bin/env bash
# Installs, from Debian packages, everything the project needs to build, run and
# test. Idempotent: does nothing when every package is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libhidapi-dev libudev-dev libcjson-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation fonts-wqy-microhei fonts-dejavu-core
  iputils-ping poppler-utils xdg-utils desktop-file-utils
  zlib1g-dev unzip
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
