#!/bin/bash
# Runs a program with VT_BENCH_PASTA on a real slow mount: disco_lento.py
# over a temporary folder, every fsync on it held DISCO_LENTO_FSYNC_MS
# (300 unless set) and every write DISCO_LENTO_WRITE_MS (0 unless set).
# Unmounts and removes everything on the way out. Usage:
#     bench/fundacao/com_disco_lento.sh build/bench/bench_log_disco_lento [arguments...]
# Exits 77 when this machine cannot mount one (no /dev/fuse, no fusepy).
set -u
aqui=$(cd "$(dirname "$0")" && pwd)
[[ -e /dev/fuse ]] || { echo "no /dev/fuse here" >&2; exit 77; }
# The system's Python holds the distribution's fusepy; another first on PATH may not.
py=
for candidato in python3 /usr/bin/python3; do
    if "$candidato" -c 'import fusepy' 2>/dev/null || "$candidato" -c 'import fuse' 2>/dev/null; then
        py=$candidato
        break
    fi
done
[[ -n "$py" ]] || { echo "python3-fusepy is not installed" >&2; exit 77; }
command -v fusermount >/dev/null || command -v fusermount3 >/dev/null || { echo "no fusermount" >&2; exit 77; }

raiz=$(mktemp -d)
mkdir -p "$raiz/origem" "$raiz/ponto"
fs_pid=
desmontar() {
    if mountpoint -q "$raiz/ponto"; then
        fusermount -u "$raiz/ponto" 2>/dev/null || fusermount3 -u "$raiz/ponto" 2>/dev/null || umount "$raiz/ponto"
    fi
    if [[ -n "$fs_pid" ]]; then
        for _ in $(seq 1 50); do kill -0 "$fs_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$fs_pid" 2>/dev/null
        wait "$fs_pid" 2>/dev/null
    fi
    rm -rf "$raiz"
}
trap desmontar EXIT
trap "exit 130" INT
trap "exit 143" TERM

"$py" "$aqui/disco_lento.py" "$raiz/origem" "$raiz/ponto" \
    --fsync-ms "${DISCO_LENTO_FSYNC_MS:-300}" --write-ms "${DISCO_LENTO_WRITE_MS:-0}" &
fs_pid=$!
for _ in $(seq 1 100); do
    mountpoint -q "$raiz/ponto" && break
    kill -0 "$fs_pid" 2>/dev/null || { echo "the slow mount did not start" >&2; exit 77; }
    sleep 0.1
done
mountpoint -q "$raiz/ponto" || { echo "the slow mount did not come up in 10 s" >&2; exit 77; }

VT_BENCH_PASTA="$raiz/ponto" "$@"
