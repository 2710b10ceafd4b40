#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test both programs.
# Idempotent: does nothing when everything is already present.
set -euo pipefail

PACOTES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libgl-dev libxkbcommon-dev
  libqcustomplot-dev
  libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev
  libzip-dev zipcmp zipmerge ziptool
  libvips-dev libsndfile1-dev libpugixml-dev
  libcpp-httplib-dev
  libvmime-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter fonts-noto-color-emoji fonts-dejavu-core fonts-liberation2
  xvfb xauth imagemagick
)

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

if [ ${#faltando[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${faltando[@]}"
