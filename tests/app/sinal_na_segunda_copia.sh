#!/bin/bash
# A second start while the first copy runs is turned away with a notice. A
# logout (SIGTERM), a terminal's hang-up (SIGHUP) or Ctrl+C (SIGINT) that
# comes while that notice waits ends the second copy at once, in order (code
# 0), and leaves the first copy running and holding the lock.
set -u
programa="$1"
casa=$(mktemp -d)
primeira=
segunda=
trap '[[ -n "$segunda" ]] && kill -KILL "$segunda" 2>/dev/null; [[ -n "$primeira" ]] && kill -KILL "$primeira" 2>/dev/null; rm -rf "$casa"' EXIT
export HOME="$casa" XDG_CONFIG_HOME="$casa/.config" XDG_DATA_HOME="$casa/.local/share" \
       XDG_RUNTIME_DIR="$casa" QT_QPA_PLATFORM=offscreen
chmod 700 "$casa"

# Polls `condicao` every tenth of a second for at most $1 seconds.
ate() {
    local limite=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        (( $(date +%s) < limite )) || return 1
        sleep 0.1
    done
}
pid_gravado() { local f; f=$(find "$casa" -name 'instancia_*.pid' 2>/dev/null | head -1); [[ -n "$f" && "$(cat "$f")" == "$primeira" ]]; }
avisando() { grep -c "nao localizada — avisando" "$casa"/ -r --include='*.log' 2>/dev/null | awk -F: '{s+=$NF} END {exit !(s>='"$1"')}'; }
terminou() { ! kill -0 "$1" 2>/dev/null; }

"$programa" >/dev/null 2>&1 &
primeira=$!
ate 120 pid_gravado || { echo "the first copy never took the lock"; exit 1; }

n=0
for sinal in TERM HUP INT; do
    n=$((n + 1))
    "$programa" >/dev/null 2>&1 &
    segunda=$!
    ate 60 avisando "$n" || { echo "SIG$sinal: the second copy showed no notice"; exit 1; }
    kill -"$sinal" "$segunda"
    if ! ate 20 terminou "$segunda"; then
        echo "SIG$sinal: the second copy kept waiting on its notice"
        exit 1
    fi
    wait "$segunda"
    codigo=$?
    segunda=
    [[ $codigo -eq 0 ]] || { echo "SIG$sinal: the second copy ended with $codigo"; exit 1; }
    grep -rq --include='*.log' "SIG$sinal durante o aviso" "$casa" || { echo "SIG$sinal: not in the log"; exit 1; }
    kill -0 "$primeira" 2>/dev/null || { echo "SIG$sinal: the first copy ended too"; exit 1; }
    pid_gravado || { echo "SIG$sinal: the first copy lost the lock"; exit 1; }
done
kill -TERM "$primeira"
ate 60 terminou "$primeira" || { echo "the first copy did not end on SIGTERM"; exit 1; }
primeira=
exit 0
