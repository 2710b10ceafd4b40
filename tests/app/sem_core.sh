#!/bin/bash
# A program's first step turns core files off. Usage: sem_core.sh <program>
# [arguments...]. Started with the core limit as high as this shell may set
# it, the program (waiting on its standard input, or in its window) runs with
# a core limit of 0, soft and hard, whether or not VELTRAMOND_CORE_DEV is set:
# a build for installing ignores it.
set -u
programa="$1"
shift
casa=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$casa"' EXIT
export HOME="$casa" XDG_CONFIG_HOME="$casa/.config" LOCALAPPDATA="$casa/local" QT_QPA_PLATFORM=offscreen
ulimit -c "$(ulimit -H -c)"
[ "$(ulimit -c)" != 0 ] || { echo "skipped: this machine allows no core at all"; exit 0; }
for pedido in "" "VELTRAMOND_CORE_DEV=1"; do
    rm -f "$casa/entrada"
    mkfifo "$casa/entrada"
    exec 3<>"$casa/entrada"
    env $pedido "$programa" "$@" <"$casa/entrada" >/dev/null 2>&1 &
    pid=$!
    visto=
    for _ in $(seq 1 600); do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$programa")" ] &&
            grep -Eq '^Max core file size +0 +0 ' "/proc/$pid/limits" 2>/dev/null; then
            visto=1
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo 'segredo' >&3
    kill "$pid" 2>/dev/null
    wait "$pid"
    pid=
    exec 3>&-
    [ -n "$visto" ] || { echo "${pedido:-nothing asked}: the program ran with core files on"; exit 1; }
done
echo ok
