#!/usr/bin/env bash
# Builds and starts Veltramond, or the program named (VeltramondAnalisador).
# Each program's target brings what it opens at run time (Veltramond's: the
# analysis program, the picture helper, sounds, languages, fonts, examples).
# Without a display it starts a virtual one.
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VT_BUILD_DIR:-$RAIZ/build}"
PROGRAMA="${1:-Veltramond}"
bash "$RAIZ/scripts/_compilar.sh" "$PROGRAMA"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bin/$PROGRAMA"
fi
exec "$BUILD/bin/$PROGRAMA"
