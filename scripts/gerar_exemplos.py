#!/usr/bin/env python3
"""Builds the example content shipped with Veltramond.

Writes, under the folder given (default: resources/exemplos of the checkout):
  figuras.zip                the example pictures (245 x 165 PNG), in sub-folders
  aula/*.vltmd               class examples
  pesquisa/*.vltmd           research examples

Uses the standard library only, so that it runs anywhere the build runs.
The output is deterministic: the same script gives the same bytes.
"""
import json
import math
import os
import struct
import sys
import zipfile
import zlib

LARGURA, ALTURA = 245, 165
DATA_ZIP = (2026, 1, 15, 12, 0, 0)
CRIADO = "2026-01-15T12:00:00+00:00"


def png(pixels):
    """pixels: list of rows of (r, g, b); returns PNG bytes."""
    cru = b"".join(b"\x00" + bytes(c for px in linha for c in px) for linha in pixels)

    def bloco(tipo, dados):
        return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados) & 0xFFFFFFFF)

    cab = struct.pack(">IIBBBBB", LARGURA, ALTURA, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", cab) + bloco(b"IDAT", zlib.compress(cru, 9)) + bloco(b"IEND", b"")


def dentro(forma, x, y):
    cx, cy, r = LARGURA / 2, ALTURA / 2, 58
    dx, dy = x - cx, y - cy
    if forma == "circulo":
        return dx * dx + dy * dy <= r * r
    if forma == "quadrado":
        return abs(dx) <= r * 0.85 and abs(dy) <= r * 0.85
    if forma == "triangulo":
        return dy <= r * 0.8 and dy >= -r and abs(dx) <= (dy + r) * 0.62
    if forma == "losango":
        return abs(dx) / r + abs(dy) / r <= 1.0
    if forma == "estrela":
        ang = math.atan2(dy, dx)
        raio = math.hypot(dx, dy)
        k = (math.cos(5 * (ang + math.pi / 2)) + 1) / 2
        return raio <= r * (0.45 + 0.55 * k)
    if forma == "cruz":
        return (abs(dx) <= r * 0.3 and abs(dy) <= r) or (abs(dy) <= r * 0.3 and abs(dx) <= r)
    if forma == "anel":
        d = dx * dx + dy * dy
        return (r * 0.55) ** 2 <= d <= r * r
    if forma == "hexagono":
        q = abs(dx) / r
        s = abs(dy) / r
        return s <= 0.866 and q + s / 1.732 <= 1.0
    if forma == "lua":
        return dx * dx + dy * dy <= r * r and (dx - 28) ** 2 + (dy + 10) ** 2 > (r * 0.8) ** 2
    raise ValueError(forma)


def figura(forma, cor, fundo):
    linhas = []
    for y in range(ALTURA):
        linha = []
        for x in range(LARGURA):
            # 2 x 2 supersampling for smooth edges.
            n = sum(dentro(forma, x + a, y + b) for a in (0.25, 0.75) for b in (0.25, 0.75))
            t = n / 4
            linha.append(tuple(int(round(fundo[i] * (1 - t) + cor[i] * t)) for i in range(3)))
        linhas.append(linha)
    return png(linhas)


FIGURAS = [
    ("formas/circulo_azul.png", "circulo", (30, 90, 200), (245, 245, 240)),
    ("formas/quadrado_vermelho.png", "quadrado", (200, 40, 50), (245, 245, 240)),
    ("formas/triangulo_verde.png", "triangulo", (40, 150, 70), (245, 245, 240)),
    ("formas/losango_amarelo.png", "losango", (230, 180, 20), (40, 40, 48)),
    ("formas/estrela_laranja.png", "estrela", (240, 120, 20), (30, 40, 70)),
    ("formas/cruz_roxa.png", "cruz", (120, 60, 170), (245, 245, 240)),
    ("simbolos/anel_ciano.png", "anel", (20, 170, 190), (30, 30, 36)),
    ("simbolos/hexagono_rosa.png", "hexagono", (220, 80, 140), (245, 245, 240)),
    ("simbolos/lua_prata.png", "lua", (200, 205, 215), (20, 30, 60)),
]


def nome(caminho):
    return caminho.rsplit("/", 1)[-1]


def fase(esquema, params, estimulos, reforcos="", tempo_min="", alvo="", entre="", posicao="Sorteada"):
    f = {
        "esquema": esquema,
        "params": params,
        "estimulos": estimulos,
        "pasta_figuras": "figuras",
        "modo_posicao": posicao,
        "criterio_reforcos": reforcos,
        "criterio_tempo_min": tempo_min,
        "tipo_entre_fases": "Texto" if entre else "Sem texto",
        "texto_entre_fases": entre,
    }
    if alvo:
        f["figura_fixa"] = alvo
    return f


def experimento(ident, nome_exp, exibido, descricao, instrucoes, fases):
    tempos = [int(f["criterio_tempo_min"]) for f in fases if f["criterio_tempo_min"]]
    return {
        "id": ident,
        "nome": nome_exp,
        "nome_exibido": exibido,
        "descricao": descricao,
        "instrucoes": instrucoes,
        "registro": {"frequencia": "acumulada"},
        "fases": fases,
        "tempo_total_min": sum(tempos),
        "tempo_total_indefinido": any(not f["criterio_tempo_min"] for f in fases),
        "criado_em": CRIADO,
        "modificado_em": CRIADO,
        "disponivel": True,
        "travado": False,
    }


A = [nome(f[0]) for f in FIGURAS]
EXEMPLOS = {
    "aula": [
        experimento(
            "a0000000-0000-4000-8000-000000000001", "exemplo_aula_crf_ext", "Aula 1 - CRF e extinção",
            "Reforço contínuo seguido de extinção: a curva acumulada achata quando os pontos param.",
            "Clique nas figuras para ganhar pontos. Tente conseguir o máximo de pontos possível.",
            [
                fase("CRF", {}, A[:3], reforcos="30", tempo_min="5", alvo=A[0],
                     entre="Muito bem! A próxima parte começa agora."),
                fase("EXT", {"ext_inatividade": "1"}, A[:3], tempo_min="3", alvo=A[0]),
            ]),
        experimento(
            "a0000000-0000-4000-8000-000000000002", "exemplo_aula_fr_vr", "Aula 2 - Razão fixa e variável",
            "Compara a razão fixa (FR 5) com a razão variável (VR 5) usando a mesma figura alvo.",
            "Clique nas figuras. Algumas vezes um clique vale um ponto.",
            [
                fase("FR", {"fr_valor": "5"}, A[:4], reforcos="20", tempo_min="5", alvo=A[1],
                     entre="Fim da primeira parte."),
                fase("VR", {"vr_media": "5", "vr_lista": ""}, A[:4], reforcos="20", tempo_min="5", alvo=A[1]),
            ]),
        experimento(
            "a0000000-0000-4000-8000-000000000003", "demonstracao_intervalo", "Demonstração FI e VI",
            "Esquemas de intervalo: FI 10 s, depois VI 10 s, com posições fixas das figuras.",
            "Clique quando quiser. Observe quando os pontos aparecem.",
            [
                fase("FI", {"fi_segundos": "10"}, A[2:6], tempo_min="4", alvo=A[4], posicao="Fixa",
                     entre="Agora as regras mudam."),
                fase("VI", {"vi_media": "10", "vi_lista": ""}, A[2:6], tempo_min="4", alvo=A[4], posicao="Fixa"),
            ]),
    ],
    "pesquisa": [
        experimento(
            "b0000000-0000-4000-8000-000000000001", "exemplo_pesquisa_lag", "Pesquisa - Variabilidade (Lag)",
            "Linha de base em CRF, variabilidade em Lag 2 e volta à linha de base.",
            "Use o mouse para clicar nas figuras da tela. Você pode ganhar pontos.",
            [
                fase("CRF", {}, A, reforcos="20", tempo_min="3"),
                fase("LAG", {"lag_n": "2"}, A, reforcos="40", tempo_min="6",
                     entre="Continue clicando. As regras podem ter mudado."),
                fase("CRF", {}, A, reforcos="20", tempo_min="3"),
            ]),
        experimento(
            "b0000000-0000-4000-8000-000000000002", "exemplo_pesquisa_drl_drh", "Pesquisa - Taxas (DRL e DRH)",
            "Reforço diferencial de taxas baixas (DRL 4 s) e altas (DRH 3 respostas em 4 s), com tempo fixo ao final.",
            "Clique nas figuras. Descubra o que faz você ganhar pontos.",
            [
                fase("DRL", {"drl_segundos": "4"}, A[5:9], reforcos="15", tempo_min="5", alvo=A[6]),
                fase("DRH", {"drh_respostas": "3", "drh_janela": "4"}, A[5:9], reforcos="15", tempo_min="5",
                     alvo=A[6], entre="Segunda parte."),
                fase("FT", {"ft_segundos": "15"}, A[5:9], tempo_min="2", alvo=A[6]),
            ]),
    ],
}


def escrever_zip(caminho, entradas):
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with zipfile.ZipFile(caminho, "w", zipfile.ZIP_DEFLATED) as z:
        for nome_entrada, dados in entradas:
            info = zipfile.ZipInfo(nome_entrada, DATA_ZIP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, dados)


def main():
    raiz = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "exemplos")
    imagens = {nome(c): figura(forma, cor, fundo) for c, forma, cor, fundo in FIGURAS}
    escrever_zip(os.path.join(raiz, "figuras.zip"), [(c, imagens[nome(c)]) for c, *_ in FIGURAS])
    for ambiente, lista in EXEMPLOS.items():
        for exp in lista:
            usadas = sorted({e for f in exp["fases"] for e in f["estimulos"]})
            corpo = json.dumps(exp, ensure_ascii=False, indent=2).encode("utf-8")
            entradas = [("experimento.json", corpo)] + [("figuras/" + u, imagens[u]) for u in usadas]
            escrever_zip(os.path.join(raiz, ambiente, exp["nome"] + ".vltmd"), entradas)


if __name__ == "__main__":
    main()
