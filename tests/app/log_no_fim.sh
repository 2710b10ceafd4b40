#!/bin/bash
# The last line logged before the program ends reaches the log file, however
# slow the log's disk. Usage: log_no_fim.sh <program> <log_lento.so>. Once
# the program is up, every write to its log is held 2 s (log_lento.so), so
# the log's own thread cannot have written that line when the program gets to
# its end: only the program's flush on its way out puts it in the file. Each
# termination signal (a logout's SIGTERM, a hang-up, Ctrl+C) ends the window
# through the same return from its event loop; a second copy that a signal
# ends while it shows its notice (the first copy holds the lock) ends
# another way, and its last line is looked for too.
set -u
programa="$1"
lento="$2"
casa=$(mktemp -d)
pid=
primeira=
trap '[[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null; [[ -n "$primeira" ]] && kill -KILL "$primeira" 2>/dev/null; rm -rf "$casa"' EXIT
[[ -f "$lento" ]] || { echo "skipped: $lento was not built"; exit 0; }
export HOME="$casa" XDG_CONFIG_HOME="$casa/.config" XDG_DATA_HOME="$casa/.local/share" \
       XDG_RUNTIME_DIR="$casa" LOCALAPPDATA="$casa/local" QT_QPA_PLATFORM=offscreen
chmod 700 "$casa"
log="$casa/local/Veltramond/veltramond.log"
lento_agora="$casa/lento"

# Polls `condicao` every tenth of a second for at most $1 seconds.
ate() {
    local limite=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        (( $(date +%s) < limite )) || return 1
        sleep 0.1
    done
}
no_log() { grep -qF -- "$1" "$log" 2>/dev/null; }
terminou() { ! kill -0 "$1" 2>/dev/null; }

# Starts the program with its log's writes held once $lento_agora exists.
iniciar_lento() {
    # A sanitizer build's runtime would refuse to come after the library.
    env LD_PRELOAD="$lento" VT_LOG_LENTO_MS=2000 VT_LOG_LENTO_QUANDO="$lento_agora" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$programa" >/dev/null 2>&1 &
    pid=$!
}

for sinal in TERM HUP INT; do
    rm -rf "$casa/local" "$lento_agora"
    iniciar_lento
    # Up and on its first screen: the splash's last line is in the file.
    ate 120 no_log "[ARRANQUE] splash fechada" || { echo "SIG$sinal: the program never left its splash"; exit 1; }
    grep -qF "$(basename "$lento")" "/proc/$pid/maps" || { echo "SIG$sinal: $(basename "$lento") was not loaded"; exit 1; }
    touch "$lento_agora"
    kill -"$sinal" "$pid"
    ate 30 terminou "$pid" || { echo "SIG$sinal: the program did not end"; exit 1; }
    wait "$pid"
    codigo=$?
    pid=
    [[ $codigo -eq 0 ]] || { echo "SIG$sinal: the program ended with $codigo"; exit 1; }
    no_log "[SINAL] SIG$sinal recebido" || { echo "SIG$sinal: its last line never reached the log"; tail -3 "$log"; exit 1; }
done

rm -rf "$casa/local" "$lento_agora"
"$programa" >/dev/null 2>&1 &
primeira=$!
ate 120 no_log "[ARRANQUE] splash fechada" || { echo "the first copy never left its splash"; exit 1; }
iniciar_lento
ate 60 no_log "nao localizada — avisando" || { echo "the second copy showed no notice"; exit 1; }
grep -qF "$(basename "$lento")" "/proc/$pid/maps" || { echo "second copy: $(basename "$lento") was not loaded"; exit 1; }
touch "$lento_agora"
kill -TERM "$pid"
ate 30 terminou "$pid" || { echo "the second copy did not end"; exit 1; }
wait "$pid"
codigo=$?
pid=
[[ $codigo -eq 0 ]] || { echo "the second copy ended with $codigo"; exit 1; }
no_log "SIGTERM durante o aviso" || { echo "the second copy's last line never reached the log"; tail -3 "$log"; exit 1; }
kill -TERM "$primeira"
ate 60 terminou "$primeira" || { echo "the first copy did not end on SIGTERM"; exit 1; }
primeira=
echo ok
