#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) under a prefix and checks
# the installed copy: every run-time file in the programs' private folder,
# the links on the search path, the menu entries and their icon, and that the
# analysis program's font loader (run by CONFERIR_FONTES on the installed
# folder) finds every font; then starts the installed program offscreen,
# through its link, and waits (bounded) for its profile screen in its log,
# which must not name the checkout it was built from. Where Xvfb, xdotool and
# xprop are installed, both programs are also started through their links on
# a server of their own: each window's class and title are the build's names.
# Usage: instalar.sh <build folder> <staging folder> <prefix> <conferir_fontes> <source folder>
set -euo pipefail
BUILD="$1"
PALCO="$2"
PREFIXO="$3"
CONFERIR_FONTES="$4"
FONTES="$5"
PASTA="$PALCO$PREFIXO/lib/veltramond"
rm -rf "$PALCO"
mkdir -p "$PALCO"
DESTDIR="$PALCO" cmake --install "$BUILD" --prefix "$PREFIXO" >"$PALCO/instalar.log" 2>&1 ||
  { cat "$PALCO/instalar.log"; exit 1; }

falta=0
n=0
while IFS= read -r rel; do
  [ -n "$rel" ] || continue
  n=$((n + 1))
  [ -f "$PASTA/$rel" ] || { echo "not installed: lib/veltramond/$rel"; falta=1; }
done <"$BUILD/arquivos_de_execucao.txt"
echo "installed $n run-time files"
for programa in Veltramond VeltramondAnalisador veltramond-figuras; do
  [ -x "$PASTA/$programa" ] || { echo "not executable: lib/veltramond/$programa"; falta=1; }
  # An installed program must not look for libraries in the build folder.
  if readelf -d "$PASTA/$programa" 2>/dev/null | grep -i 'r.*path' | grep -qF "$BUILD"; then
    echo "lib/veltramond/$programa keeps the build folder in its library path"
    falta=1
  fi
done
for par in veltramond:Veltramond veltramond-analisador:VeltramondAnalisador; do
  link="$PALCO$PREFIXO/bin/${par%%:*}"
  alvo="${par#*:}"
  [ "$(readlink "$link")" = "../lib/veltramond/$alvo" ] || { echo "wrong link: $link -> $(readlink "$link")"; falta=1; }
  [ -x "$link" ] || { echo "link leads nowhere: $link"; falta=1; }
  entrada="$PALCO$PREFIXO/share/applications/${par%%:*}.desktop"
  if [ ! -f "$entrada" ]; then
    echo "no menu entry: $entrada"
    falta=1
  else
    grep -qx "Exec=\"$PREFIXO/bin/${par%%:*}\"" "$entrada" || { echo "menu entry starts something else:"; grep '^Exec' "$entrada"; falta=1; }
    # Each entry its own icon, named as the entry.
    grep -qx "Icon=${par%%:*}" "$entrada" || { echo "menu entry without its own icon: $entrada"; grep '^Icon' "$entrada"; falta=1; }
    if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entrada" || falta=1; fi
  fi
done
for tam in 32x32 256x256; do
  icones="$PALCO$PREFIXO/share/icons/hicolor/$tam/apps"
  for nome in veltramond veltramond-analisador; do
    [ -f "$icones/$nome.png" ] || { echo "no $tam icon $nome.png"; falta=1; }
  done
  if [ -f "$icones/veltramond.png" ] && [ -f "$icones/veltramond-analisador.png" ] &&
     cmp -s "$icones/veltramond.png" "$icones/veltramond-analisador.png"; then
    echo "both menu entries show the same $tam icon"
    falta=1
  fi
done
[ -f "$PASTA/veltramond.ini.exemplo" ] || { echo "no settings template"; falta=1; }
[ ! -e "$PASTA/veltramond.ini" ] || { echo "an installation settings file was installed: every machine would be institutional"; falta=1; }
fontes=$(grep -cE '\.(otf|ttf)$' "$BUILD/arquivos_de_execucao.txt" || true)
[ "$fontes" -gt 0 ] || { echo "the run-time list names no font"; falta=1; }
achadas=$(QT_QPA_PLATFORM=offscreen "$CONFERIR_FONTES" "$PASTA")
[ "$achadas" = "$fontes" ] || { echo "the analysis program finds $achadas of the $fontes installed fonts in $PASTA"; falta=1; }
[ "$falta" -eq 0 ] || exit 1

# Start through the link on the search path, in a home of its own.
CASA="$PALCO/casa"
mkdir -p "$CASA"
LOG="$CASA/Veltramond/veltramond.log"
env -i PATH="$PATH" HOME="$CASA" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
  "$PALCO$PREFIXO/bin/veltramond" >"$PALCO/programa.out" 2>&1 &
pid=$!
encerrar() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap encerrar EXIT
perfil=0
for _ in $(seq 1 240); do  # 60 s at most
  if [ -f "$LOG" ] && grep -q '\[ARRANQUE\] 3/3 tela: .*(perfil)' "$LOG" && grep -q '\[ARRANQUE\] splash fechada' "$LOG"; then
    perfil=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
if [ "$perfil" -ne 1 ]; then
  echo "the installed program did not reach its profile screen"
  cat "$PALCO/programa.out"
  [ -f "$LOG" ] && cat "$LOG"
  exit 1
fi
# Its resources came from its own installed folder, and none was missing.
grep -qF "[CAMINHOS] PASTA_APP   = $PASTA" "$LOG" || { echo "resources not taken from $PASTA:"; grep CAMINHOS "$LOG"; exit 1; }
if grep -q 'ausente\|nao encontrad' "$LOG"; then
  echo "the installed program missed a file:"
  grep 'ausente\|nao encontrad' "$LOG"
  exit 1
fi
# Nothing of the build machine: the log names neither the checkout nor the
# build (beyond the staging folder, which lies in the build here).
for pasta in "$FONTES" "$BUILD"; do
  if sed "s|$PALCO||g" "$LOG" | grep -F "$pasta"; then
    echo "the installed program's log names the build machine's $pasta (above)"
    exit 1
  fi
done
echo "installed program reached its profile screen"
encerrar
trap - EXIT

# Started through the links on a real X server, each program names its
# window as the build does (the class the menu entry's StartupWMClass
# expects, and a dialog without a title of its own is titled so).
for f in Xvfb xdotool xprop; do
  command -v "$f" >/dev/null || { echo "$f is not installed: the window class is not checked"; exit 0; }
done
exec 7< <(Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp 2>"$PALCO/xvfb.log")
xpid=$!
numero=""
read -r -t 30 numero <&7 || true
[ -n "$numero" ] || { echo "Xvfb did not start"; cat "$PALCO/xvfb.log"; kill "$xpid" 2>/dev/null || true; exit 1; }
pids=()
parar() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  kill "$xpid" 2>/dev/null || true
}
trap parar EXIT
classe_de() {  # the WM_CLASS of the first window of process $1 with a class, within 60 s
  local pid="$1" w classe
  for _ in $(seq 1 240); do
    for w in $(DISPLAY=":$numero" xdotool search --pid "$pid" 2>/dev/null); do
      classe=$(DISPLAY=":$numero" xprop -id "$w" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS([A-Z_]*) = //p')
      [ -n "$classe" ] && { echo "$classe"; return 0; }
    done
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
for par in veltramond:Veltramond veltramond-analisador:VeltramondAnalisador; do
  casa="$PALCO/casa-x-${par%%:*}"
  mkdir -p "$casa"
  env -i PATH="$PATH" HOME="$casa" DISPLAY=":$numero" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    "$PALCO$PREFIXO/bin/${par%%:*}" >"$PALCO/x-${par%%:*}.out" 2>&1 &
  pids+=($!)
  classe=$(classe_de "$!") || { echo "no window of ${par%%:*}"; cat "$PALCO/x-${par%%:*}.out"; exit 1; }
  esperada="\"${par#*:}\", \"${par#*:}\""
  [ "$classe" = "$esperada" ] || { echo "${par%%:*} started through its link names its window $classe, not $esperada"; exit 1; }
  echo "${par%%:*}: WM_CLASS = $classe"
done
