#!/usr/bin/env bash
# Takes the screenshots of every screen the capture tests draw, at one screen
# size, in pt, en and es, into <folder>/<language>/<test>/ ; with a second
# folder, compares two such sets pixel by pixel and lists what differs.
#   scripts/capturas.sh tirar  <folder> [build folder] [WxH]
#   scripts/capturas.sh comparar <before> [<before, second run>] <after>
set -euo pipefail

acao=${1:?tirar or comparar}
case "$acao" in
tirar)
    saida=$(realpath -m "${2:?folder}")
    build=$(realpath "${3:-build}")
    tamanho=${4:-1366x768}
    # test binary and its gtest filter, one capture test per line
    lista=(
        "teste_app_telas Capturas.*"
        "teste_capturas_staff CapturasStaff.*"
        "teste_estrada CapturasSessao.*"
        "testes_tela_tecnico TelaTec.DISABLED_Capturas"
        "testes_gravacao_sem_lugar GravacaoSemLugar.DISABLED_CapturaDoQueAEquipeVe"
        "testes_sessao_telas Fixture.DISABLED_CapturasDasFigurasPresas"
    )
    falhas=0
    for idioma in pt en es; do
        for linha in "${lista[@]}"; do
            read -r binario filtro <<<"$linha"
            pasta="$saida/$idioma/$binario"
            mkdir -p "$pasta"
            # One screenshot run at a time on this machine: they share the
            # fixed home folder that keeps the paths on the screens the same.
            # A file chooser lists the folder it starts in: the same for every run.
            mkdir -p /tmp/vt-capturas-pasta
            if ! (cd /tmp/vt-capturas-pasta && flock /tmp/vt-capturas.lock env VT_CAPTURAS_RAIZ=/tmp/vt-capturas-raiz VT_CAPTURAS="$pasta" VT_CAPTURAS_IDIOMA="$idioma" VT_IDIOMA="$idioma" QT_QPA_PLATFORM=xcb \
                timeout 600 xvfb-run -a -s "-screen 0 ${tamanho}x24" \
                "$build/tests/$binario" --gtest_also_run_disabled_tests --gtest_filter="$filtro" \
                >"$pasta/saida.txt" 2>&1); then
                echo "failed: $idioma $binario (see $pasta/saida.txt)"
                falhas=$((falhas + 1))
            fi
        done
    done
    echo "$(find "$saida" -name '*.png' | wc -l) screenshots in $saida, $falhas failed runs"
    [ "$falhas" -eq 0 ]
    ;;
comparar)
    # With a second set of the same "before" build, the pixels that differ
    # between those two runs (a clock, a generated code, an animation's
    # frame), widened by a few pixels, are not compared.
    antes=$(realpath "${2:?before}")
    if [ $# -ge 4 ]; then
        antes2=$(realpath "$3")
        depois=$(realpath "$4")
    else
        antes2=
        depois=$(realpath "${3:?after}")
    fi
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    diferentes=0
    total=0
    mascarados=0
    while IFS= read -r -d '' a; do
        rel=${a#"$antes"/}
        total=$((total + 1))
        b="$depois/$rel"
        if [ ! -f "$b" ]; then
            echo "missing after: $rel"
            diferentes=$((diferentes + 1))
            continue
        fi
        # compare prints the count of differing pixels on stderr
        n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
        [ "$n" = "0" ] && continue
        if [ -n "$antes2" ] && [ -f "$antes2/$rel" ]; then
            compare -metric AE -compose src -highlight-color white -lowlight-color black \
                "$a" "$antes2/$rel" "$tmp/ruido.png" 2>/dev/null || true
            compare -metric AE -compose src -highlight-color white -lowlight-color black \
                "$a" "$b" "$tmp/dif.png" 2>/dev/null || true
            n=$(convert "$tmp/dif.png" \( "$tmp/ruido.png" -morphology Dilate Square:6 -negate \) \
                -colorspace gray -compose multiply -composite -threshold 50% -format "%[fx:round(mean*w*h)]" info:)
            if [ "$n" = "0" ]; then
                mascarados=$((mascarados + 1))
                continue
            fi
        fi
        echo "differs: $rel ($n pixels)"
        diferentes=$((diferentes + 1))
    done < <(find "$antes" -name '*.png' -print0 | sort -z)
    while IFS= read -r -d '' b; do
        rel=${b#"$depois"/}
        [ -f "$antes/$rel" ] || { echo "new after: $rel"; diferentes=$((diferentes + 1)); }
    done < <(find "$depois" -name '*.png' -print0 | sort -z)
    echo "$total screenshots compared, $diferentes differ${antes2:+, $mascarados differ only where two runs before differ}"
    [ "$diferentes" -eq 0 ]
    ;;
*) echo "unknown action: $acao" >&2; exit 2 ;;
esac
