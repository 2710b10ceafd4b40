#!/usr/bin/env bash
# Rebuilds the shipped examples: the pictures (figuras.zip) and the example
# experiments, whose records come from the editor's own code (tool gerar_exemplos).
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VT_BUILD_DIR:-$RAIZ/build}"
python3 "$RAIZ/scripts/gerar_exemplos.py" "$RAIZ/resources/exemplos"
bash "$RAIZ/scripts/_compilar.sh" gerar_exemplos
"$BUILD/tools/gerar_exemplos" "$RAIZ/resources/exemplos/figuras.zip" "$RAIZ/resources/exemplos"
