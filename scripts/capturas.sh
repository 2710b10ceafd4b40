#!/usr/bin/env bash
# Takes the screenshots of every screen the capture tests draw, at one screen
# size, in pt, en and es, into <folder>/<language>/<test>/ ; with a second
# folder, compares two such sets pixel by pixel and lists what differs.
#   scripts/capturas.sh tirar  <folder> [build folder] [WxH]
#   scripts/capturas.sh comparar <before> <after>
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
            if ! VT_CAPTURAS="$pasta" VT_CAPTURAS_IDIOMA="$idioma" VT_IDIOMA="$idioma" QT_QPA_PLATFORM=xcb \
                timeout 600 xvfb-run -a -s "-screen 0 ${tamanho}x24" \
                "$build/tests/$binario" --gtest_also_run_disabled_tests --gtest_filter="$filtro" \
                >"$pasta/saida.txt" 2>&1; then
                echo "failed: $idioma $binario (see $pasta/saida.txt)"
                falhas=$((falhas + 1))
            fi
        done
    done
    echo "$(find "$saida" -name '*.png' | wc -l) screenshots in $saida, $falhas failed runs"
    [ "$falhas" -eq 0 ]
    ;;
comparar)
    antes=$(realpath "${2:?before}")
    depois=$(realpath "${3:?after}")
    diferentes=0
    total=0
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
        if [ "$n" != "0" ]; then
            echo "differs: $rel ($n pixels)"
            diferentes=$((diferentes + 1))
        fi
    done < <(find "$antes" -name '*.png' -print0 | sort -z)
    while IFS= read -r -d '' b; do
        rel=${b#"$depois"/}
        [ -f "$antes/$rel" ] || { echo "new after: $rel"; diferentes=$((diferentes + 1)); }
    done < <(find "$depois" -name '*.png' -print0 | sort -z)
    echo "$total screenshots compared, $diferentes differ"
    [ "$diferentes" -eq 0 ]
    ;;
*) echo "unknown action: $acao" >&2; exit 2 ;;
esac
