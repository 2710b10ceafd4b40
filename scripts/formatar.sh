#!/usr/bin/env bash
# Lays out every C++ file of the project (.h and .cpp under src/, tests/,
# bench/ and tools/) by the root's .clang-format, in place.
#   --verificar  changes nothing; fails, listing the files, when the layout
#                of any of them differs from what the formatter would write.
# Only clang-format 14 is used: other versions lay some lines out otherwise,
# so a tree laid out by one would fail the check under another. CLANG_FORMAT
# names another binary of version 14.
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$RAIZ"

VERSAO_EXIGIDA=14
PASTAS=(src tests bench tools)
# Files no one here writes (vendored or generated), as extended regular
# expressions over the path; none today.
EXCLUIDOS=()

verificar=0
case "${1:-}" in
  "") ;;
  --verificar) verificar=1 ;;
  -h|--help)
    sed -n '2,8s/^# \{0,1\}//p' "$0"
    exit 0 ;;
  *)
    echo "formatar.sh: unknown argument '$1' (use no argument, or --verificar)" >&2
    exit 2 ;;
esac

formatador="${CLANG_FORMAT:-}"
if [ -z "$formatador" ]; then
  for c in "clang-format-$VERSAO_EXIGIDA" clang-format; do
    if command -v "$c" >/dev/null 2>&1; then formatador="$c"; break; fi
  done
fi
if [ -z "$formatador" ] || ! command -v "$formatador" >/dev/null 2>&1; then
  echo "formatar.sh: clang-format $VERSAO_EXIGIDA not found (Debian 12: apt-get install clang-format;" \
       "scripts/instalar-dependencias.sh installs it)" >&2
  exit 2
fi
versao="$("$formatador" --version 2>/dev/null | head -n 1 || true)"
if ! [[ "$versao" =~ clang-format\ version\ ${VERSAO_EXIGIDA}\. ]]; then
  echo "formatar.sh: $formatador is not clang-format $VERSAO_EXIGIDA: '${versao:-no version}'." >&2
  echo "  Another version lays lines out differently; install version $VERSAO_EXIGIDA" \
       "(Debian 12's clang-format) or point CLANG_FORMAT at it." >&2
  exit 2
fi

# Tracked files and new ones not ignored; outside a checkout, whatever is there.
if git -C "$RAIZ" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t arquivos < <(git ls-files --cached --others --exclude-standard -- "${PASTAS[@]}" \
                            | grep -E '\.(h|cpp)$' | sort -u)
else
  mapfile -t arquivos < <(find "${PASTAS[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
fi
if [ ${#EXCLUIDOS[@]} -gt 0 ]; then
  filtro="$(IFS='|'; echo "${EXCLUIDOS[*]}")"
  mapfile -t arquivos < <(printf '%s\n' "${arquivos[@]}" | grep -Ev "$filtro" || true)
fi
# A file listed by git but removed from the work tree is not there to lay out.
existentes=()
for f in "${arquivos[@]}"; do [ -f "$f" ] && existentes+=("$f"); done
if [ ${#existentes[@]} -eq 0 ]; then
  echo "formatar.sh: no C++ file found under ${PASTAS[*]}" >&2
  exit 2
fi

estilo="--style=file:$RAIZ/.clang-format"
jobs="$(nproc 2>/dev/null || echo 2)"
# A bad setting fails here, once, rather than as a difference in every file.
if ! erro="$("$formatador" "$estilo" --dump-config 2>&1 >/dev/null)" || [ -n "$erro" ]; then
  echo "formatar.sh: $formatador cannot read $RAIZ/.clang-format: $erro" >&2
  exit 2
fi

if [ "$verificar" -eq 0 ]; then
  printf '%s\0' "${existentes[@]}" | xargs -0 -n 32 -P "$jobs" "$formatador" "$estilo" -i
  echo "formatar.sh: ${#existentes[@]} files laid out by $formatador ($versao)"
  exit 0
fi

# One file per run of the formatter, each name printed in one write, so that
# the parallel runs' reports cannot interleave.
verifica_um='
  for f; do
    if ! erro="$("$FORMATADOR" "$ESTILO" --dry-run --Werror --ferror-limit=1 "$f" 2>&1 >/dev/null)"; then
      case "$erro" in
        *"code should be clang-formatted"*) printf "%s\n" "$f" ;;
        *) printf "%s (the formatter failed: %s)\n" "$f" "$(printf "%s" "$erro" | head -n 1)" ;;
      esac
    fi
  done'
mapfile -t fora < <(printf '%s\0' "${existentes[@]}" \
  | FORMATADOR="$formatador" ESTILO="$estilo" xargs -0 -n 16 -P "$jobs" bash -c "$verifica_um" verifica | sort)
if [ ${#fora[@]} -gt 0 ]; then
  echo "formatar.sh: ${#fora[@]} of ${#existentes[@]} files differ from the house layout" \
       "(bash scripts/formatar.sh lays them out):" >&2
  printf '  %s\n' "${fora[@]}" >&2
  exit 1
fi
echo "formatar.sh: the ${#existentes[@]} files follow the house layout ($versao)"
