#!/usr/bin/env bash
# Shared by executar.sh and testar.sh: install what is missing, configure and build.
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VT_BUILD_DIR:-$RAIZ/build}"
bash "$RAIZ/scripts/instalar-dependencias.sh"
# Optional font download (npm registry); the build falls back to a free serif without it.
bash "$RAIZ/scripts/obter_fontes.sh" || true
export CCACHE_BASEDIR="$RAIZ"
export CCACHE_NOHASHDIR=1
opcoes=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${CI:-}" = "true" ]; then opcoes+=(-DVT_WERROR=ON); fi
# Further configure options, blank-separated (scripts/testar_nucleo.sh: -DVT_TELAS=OFF).
read -r -a mais <<< "${VT_OPCOES_CMAKE:-}"
opcoes+=("${mais[@]}")
cmake -S "$RAIZ" -B "$BUILD" "${opcoes[@]}" >/dev/null
cmake --build "$BUILD" -- -j"$(nproc)" "$@"
