#!/usr/bin/env bash
# Fetches the "Source Serif 4" font (npm package source-serif@4.5.1, OFL) once
# into a cache folder; the build copies its OTF files into bin/dados/fontes.
# Without it the build falls back to a free serif family.
set -euo pipefail
CACHE="${VT_CACHE_FONTES:-${XDG_CACHE_HOME:-$HOME/.cache}/veltramond/fontes}"
DESTINO="$CACHE/source-serif-4.5.1"
if [ -f "$DESTINO/SourceSerif4-Regular.otf" ] && [ -f "$DESTINO/SourceSerif4-Bold.otf" ]; then
  exit 0
fi
command -v npm >/dev/null || { echo "npm ausente: Source Serif 4 nao obtida" >&2; exit 0; }
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
( cd "$TMP" && npm pack --silent source-serif@4.5.1 >/dev/null ) || { echo "Source Serif 4 nao obtida (npm pack falhou)" >&2; exit 0; }
tar -xzf "$TMP"/source-serif-4.5.1.tgz -C "$TMP" package/OTF/SourceSerif4-Regular.otf package/OTF/SourceSerif4-Bold.otf package/LICENSE.md
mkdir -p "$DESTINO"
cp "$TMP"/package/OTF/SourceSerif4-Regular.otf "$TMP"/package/OTF/SourceSerif4-Bold.otf "$DESTINO"/
cp "$TMP"/package/LICENSE.md "$DESTINO"/LICENSE-SourceSerif4.md
