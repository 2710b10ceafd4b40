#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VT_BUILD_DIR:-$RAIZ/build}"
bash "$RAIZ/scripts/_compilar.sh"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
