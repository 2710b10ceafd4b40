#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test both programs,
# and the Portuguese locale the tests run under.
# Idempotent: does nothing when everything is already present.
set -euo pipefail

PACOTES=(
  build-essential cmake ninja-build ccache pkg-config git lld clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libgl-dev libxkbcommon-dev
  libqcustomplot-dev
  libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev
  libzip-dev zipcmp zipmerge ziptool
  libvips-dev libsndfile1-dev libpugixml-dev zlib1g-dev
  libcpp-httplib-dev
  libvmime-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter fonts-noto-color-emoji fonts-dejavu-core fonts-liberation2
  qt6-translations-l10n
  xvfb xauth xdotool imagemagick libxcb1-dev
  openbox tint2 x11-utils
  mutter dbus-daemon qt6-wayland
  desktop-file-utils alsa-utils
  locales
)

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#faltando[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${faltando[@]}"
fi

# The tests write session files under a decimal-comma locale (the users'
# own), so the locale must exist on the machine.
if ! locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8'; then
  $SUDO localedef -i pt_BR -c -f UTF-8 -A /usr/share/locale/locale.alias pt_BR.UTF-8
fi
