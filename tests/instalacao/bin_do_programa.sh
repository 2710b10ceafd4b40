#!/usr/bin/env bash
# Builds the Veltramond target alone in a fresh build folder and checks that
# its bin/ holds every file of the run-time manifest, that build's own list
# of what the programs open beside themselves. Then checks the other way in
# the full build: nothing lands in its bin/ that the manifest leaves out.
#
# Without a compiler cache that serves (ccache missing or disabled), the
# fresh build would compile the whole program a second time: a quarter of
# an hour on a two-core machine. The fresh folder is then only configured,
# and its build graph must show every manifest file as the output of a
# build step that building Veltramond runs; the full build's bin/ holds the
# files those steps made.
# Usage: bin_do_programa.sh <source folder> <full build folder> <fresh folder> [cmake options...]
set -euo pipefail
FONTES="$1"
COMPLETA="$2"
NOVA="$3"
shift 3

# Same depth as the full build (a sibling), so that ccache's paths, made
# relative to the build folder, hit the compiler cache of the full build.
export CCACHE_BASEDIR="$FONTES"
export CCACHE_NOHASHDIR=1
rm -rf "$NOVA"
mkdir -p "$NOVA"
inicio=$(date +%s)
cmake -S "$FONTES" -B "$NOVA" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVT_TESTES=OFF -DVT_BENCH=OFF "$@" >"$NOVA/configurar.log" 2>&1 ||
  { cat "$NOVA/configurar.log"; exit 1; }
meio=$(date +%s)

# The compiler cache the fresh folder's build would use, if it serves.
cache_serve() {
  local ccache
  ccache=$(sed -n 's/^CCACHE_PROGRAM:FILEPATH=//p' "$NOVA/CMakeCache.txt")
  [ -n "$ccache" ] && [ -x "$ccache" ] || return 1
  [ "$("$ccache" -k disable 2>/dev/null)" = "false" ]
}

MANIFESTO="$NOVA/arquivos_de_execucao.txt"
[ -s "$MANIFESTO" ] || { echo "no run-time manifest: $MANIFESTO"; exit 1; }
falta=0
n=0
if cache_serve; then
  cmake --build "$NOVA" --target Veltramond -- -j"$(nproc)" >"$NOVA/compilar.log" 2>&1 ||
    { tail -50 "$NOVA/compilar.log"; exit 1; }
  fim=$(date +%s)
  echo "fresh folder: configured in $((meio - inicio)) s, Veltramond built in $((fim - meio)) s"
  PRONTO="$NOVA/bin"
  while IFS= read -r rel; do
    [ -n "$rel" ] || continue
    n=$((n + 1))
    if [ ! -f "$NOVA/bin/$rel" ]; then
      echo "missing after building Veltramond alone: bin/$rel"
      falta=1
    fi
  done <"$MANIFESTO"
else
  echo "fresh folder: configured in $((meio - inicio)) s; no compiler cache serves, so its build graph is checked instead of a second build"
  PRONTO="$COMPLETA/bin"
  NINJA=$(sed -n 's/^CMAKE_MAKE_PROGRAM:FILEPATH=//p' "$NOVA/CMakeCache.txt")
  # Every file that building Veltramond would bring up to date.
  "$NINJA" -C "$NOVA" -t graph Veltramond >"$NOVA/grafo.dot"
  grep -o 'label="[^"]*"' "$NOVA/grafo.dot" | sed 's/^label="//; s/"$//' | sort -u >"$NOVA/nos.txt"
  while IFS= read -r rel; do
    [ -n "$rel" ] || continue
    n=$((n + 1))
    if ! grep -qxF -e "bin/$rel" -e "$NOVA/bin/$rel" "$NOVA/nos.txt"; then
      echo "not built by building Veltramond alone: bin/$rel"
      falta=1
    elif ! grep -q '^  input: ' <<<"$("$NINJA" -C "$NOVA" -t query "bin/$rel" 2>/dev/null)"; then
      echo "no build step makes bin/$rel"
      falta=1
    elif [ ! -f "$COMPLETA/bin/$rel" ]; then
      echo "missing from the full build: bin/$rel"
      falta=1
    fi
  done <"$MANIFESTO"
fi
for programa in Veltramond VeltramondAnalisador veltramond-figuras; do
  grep -qx "$programa" "$MANIFESTO" || { echo "the manifest leaves out $programa"; falta=1; }
  [ -x "$PRONTO/$programa" ] || { echo "not executable: $PRONTO/$programa"; falta=1; }
done
echo "manifest: $n files"

# The full build's bin/: every file there is in the manifest (the one file a
# person may add there, the installation settings file, aside).
while IFS= read -r rel; do
  [ "$rel" = "veltramond.ini" ] && continue
  if ! grep -qxF "$rel" "$COMPLETA/arquivos_de_execucao.txt"; then
    echo "in bin/ but not in the run-time manifest: bin/$rel"
    falta=1
  fi
done < <(cd "$COMPLETA/bin" && find . -type f -o -type l | sed 's|^\./||' | sort)

if [ "$falta" -eq 0 ]; then
  rm -rf "$NOVA" "$NOVA/configurar.log" "$NOVA/compilar.log"
fi
exit "$falta"
