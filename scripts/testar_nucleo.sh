#!/usr/bin/env bash
# The core alone: every library of both programs but the screens and the
# windows, built without Qt Widgets (-DVT_TELAS=OFF) in its own folder
# (build-nucleo/, beside build/), and the core's tests. A core library that
# reaches for a screen or for Widgets stops this build where the layer check
# may not see it. Arguments go to ctest.
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VT_BUILD_DIR="${VT_BUILD_NUCLEO:-$RAIZ/build-nucleo}"
export VT_OPCOES_CMAKE="-DVT_TELAS=OFF"
exec bash "$RAIZ/scripts/testar.sh" "$@"
