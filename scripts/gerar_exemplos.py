#!/usr/bin/env python3
"""Draws the example pictures shipped with Veltramond.

Writes, under the folder given (default: resources/exemplos of the checkout):
  figuras.zip                the example pictures (245 x 165 PNG), in sub-folders

The example experiments (aula/*.vltmd, pesquisa/*.vltmd) are records of the
editor's own code: the tool gerar_exemplos builds them from these pictures
(scripts/gerar_exemplos.sh runs both steps).

Uses the standard library only, so that it runs anywhere the build runs.
The output is deterministic: the same script gives the same bytes.
"""
import math
import os
import struct
import sys
import zipfile
import zlib

LARGURA, ALTURA = 245, 165
DATA_ZIP = (2026, 1, 15, 12, 0, 0)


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
    escrever_zip(os.path.join(raiz, "figuras.zip"), [(c, figura(forma, cor, fundo)) for c, forma, cor, fundo in FIGURAS])


if __name__ == "__main__":
    main()
