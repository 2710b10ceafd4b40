#!/usr/bin/env bash
# Builds and starts Veltramond. Without a display it starts a virtual one.
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VT_BUILD_DIR:-$RAIZ/build}"
bash "$RAIZ/scripts/_compilar.sh" Veltramond
PROGRAMA="${1:-Veltramond}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bin/$PROGRAMA"
fi
exec "$BUILD/bin/$PROGRAMA"
