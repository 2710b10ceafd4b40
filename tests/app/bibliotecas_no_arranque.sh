#!/usr/bin/env bash
# The program opens libcurl, libvips (and libgobject with it), libsndfile
# and (through its e-mail module) libvmime on first use: none of them may be
# among the libraries it links, or the loader maps and relocates it, with
# all it brings, before the first window.
# Usage: bibliotecas_no_arranque.sh <readelf> <program>
set -euo pipefail
precisa=$("$1" -d "$2" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -q '^libQt6Core\.so' <<<"$precisa" || { echo "no list of needed libraries read from $2"; exit 1; }
if grep -E '^lib(curl|vmime|vips|vips-cpp|sndfile|gobject-2\.0)\.so' <<<"$precisa"; then
  echo "linked by $2 instead of opened on first use"
  exit 1
fi
echo "$(wc -l <<<"$precisa") libraries needed, none of those opened on first use"
