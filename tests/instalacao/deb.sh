#!/usr/bin/env bash
# Makes the .deb of the build (cpack -G DEB) and checks it with dpkg-deb:
# every run-time file under /usr/lib/veltramond, the links in /usr/bin, the
# menu entries and icon, and the Debian packages it depends on, both those
# dpkg-shlibdeps finds and those the programs open without linking.
# Each dependency is listed once, each menu entry has its own icon, and no
# file of the package holds the build machine's folders (the checkout, the
# build): not as text, nor cut into the pieces a compiler writes a constant
# text in.
# Usage: deb.sh <build folder> <output folder> <source folder>
set -euo pipefail
BUILD="$1"
SAIDA="$2"
FONTES="$3"
rm -rf "$SAIDA"
mkdir -p "$SAIDA"
(cd "$BUILD" && cpack -G DEB -B "$SAIDA" >"$SAIDA/cpack.log" 2>&1) || { cat "$SAIDA/cpack.log"; exit 1; }
DEB=$(find "$SAIDA" -maxdepth 1 -name 'veltramond_*.deb' | head -1)
[ -n "$DEB" ] || { echo "no .deb in $SAIDA"; cat "$SAIDA/cpack.log"; exit 1; }
echo "$(basename "$DEB"): $(stat -c %s "$DEB") bytes"

dpkg-deb -c "$DEB" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' >"$SAIDA/conteudo.txt"
falta=0
n=0
while IFS= read -r rel; do
  [ -n "$rel" ] || continue
  n=$((n + 1))
  grep -qxF "./usr/lib/veltramond/$rel" "$SAIDA/conteudo.txt" || { echo "not in the .deb: /usr/lib/veltramond/$rel"; falta=1; }
done <"$BUILD/arquivos_de_execucao.txt"
for linha in \
  "./usr/bin/veltramond -> ../lib/veltramond/Veltramond" \
  "./usr/bin/veltramond-analisador -> ../lib/veltramond/VeltramondAnalisador" \
  "./usr/share/applications/veltramond.desktop" \
  "./usr/share/applications/veltramond-analisador.desktop" \
  "./usr/share/icons/hicolor/256x256/apps/veltramond.png" \
  "./usr/share/icons/hicolor/256x256/apps/veltramond-analisador.png" \
  "./usr/share/icons/hicolor/32x32/apps/veltramond.png" \
  "./usr/share/icons/hicolor/32x32/apps/veltramond-analisador.png" \
  "./usr/lib/veltramond/veltramond.ini.exemplo"; do
  grep -qxF "$linha" "$SAIDA/conteudo.txt" || { echo "not in the .deb: $linha"; falta=1; }
done
if grep -q '/veltramond.ini$' "$SAIDA/conteudo.txt"; then
  echo "the .deb ships an installation settings file: every machine would be institutional"
  falta=1
fi
# Nothing of the build's own folders (tests, tools, static libraries).
if grep -v -e '^\./usr/lib/veltramond' -e '^\./usr/bin/' -e '^\./usr/share/applications' -e '^\./usr/share/icons' \
     -e '^\./usr/$' -e '^\./usr/share/$' -e '^\./usr/lib/$' -e '^\./$' "$SAIDA/conteudo.txt"; then
  echo "the files above do not belong in the .deb"
  falta=1
fi
echo "$n run-time files checked in the .deb"
for entrada in veltramond veltramond-analisador; do
  exec_=$(dpkg-deb --fsys-tarfile "$DEB" | tar -xO "./usr/share/applications/$entrada.desktop" | grep '^Exec=')
  [ "$exec_" = "Exec=\"/usr/bin/$entrada\"" ] || { echo "the .deb's $entrada.desktop starts something else: $exec_"; falta=1; }
  icone=$(dpkg-deb --fsys-tarfile "$DEB" | tar -xO "./usr/share/applications/$entrada.desktop" | grep '^Icon=')
  [ "$icone" = "Icon=$entrada" ] || { echo "the .deb's $entrada.desktop shows another icon: $icone"; falta=1; }
done

# The build machine's folders in no file of the package.
ARVORE="$SAIDA/arvore"
mkdir -p "$ARVORE"
dpkg-deb -x "$DEB" "$ARVORE"
for pasta in "$(realpath "$FONTES")" "$(realpath "$BUILD")"; do
  # Whole, and its first eight bytes: a constant text the compiler writes
  # into the code as immediate values is cut in pieces of that size.
  for trecho in "$pasta" "${pasta:0:8}"; do
    [ "${#trecho}" -ge 8 ] || continue
    if achados=$(grep -rlaF -- "$trecho" "$ARVORE"); then
      echo "the .deb holds the build machine's $pasta (\"$trecho\") in:"
      echo "$achados" | sed "s|^$ARVORE||"
      falta=1
    fi
  done
done
rm -rf "$ARVORE"

DEPENDE=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDE"
# Each package once, whether dpkg-shlibdeps found it or it was declared.
if duplos=$(echo "$DEPENDE" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort | uniq -d | grep .); then
  echo "the .deb lists a dependency more than once: $duplos"
  falta=1
fi
# Linked (found by dpkg-shlibdeps) and opened on demand (declared).
for pacote in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libssl3 libzip4 \
              libvips42 libsndfile1 libvmime1 qt6-translations-l10n fonts-noto-color-emoji; do
  echo "$DEPENDE" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$pacote" || { echo "the .deb does not depend on $pacote"; falta=1; }
done
echo "$DEPENDE" | grep -q 'pipewire-bin | pulseaudio-utils | alsa-utils' || { echo "the .deb does not ask for a sound player"; falta=1; }
[ "$(dpkg-deb -f "$DEB" Package)" = "veltramond" ] || { echo "wrong package name"; falta=1; }
[ "$falta" -eq 0 ] || exit 1
rm -rf "$SAIDA/_CPack_Packages"
