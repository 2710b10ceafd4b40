#!/usr/bin/env python3
"""Draws the program icon (the brand grid: 3 x 3 navy squares with a burgundy
centre on cream) as resources/icones/icone-32x32.png, icone-256x256.png (the
desktop menus' icon of an installed copy) and icone-windows.ico (PNG images
of 16, 32, 48 and 256 pixels), and the analysis program's menu icon (three
rising bars, the last burgundy, on the same cream) as analisador-32x32.png
and analisador-256x256.png. Standard library only."""
import os
import struct
import sys
import zlib

NAVY = (0x1B, 0x36, 0x5D)
BURGUNDY = (0x7C, 0x2D, 0x2F)
CREAM = (0xF8, 0xF4, 0xEC)


def dentro(px, py, x0, y0, largura, altura, raio):
    """Whether the point lies in the rectangle with rounded corners."""
    if not (x0 <= px <= x0 + largura and y0 <= py <= y0 + altura):
        return False
    qx = min(px - x0, x0 + largura - px)
    qy = min(py - y0, y0 + altura - py)
    return qx >= raio or qy >= raio or (raio - qx) ** 2 + (raio - qy) ** 2 <= raio ** 2


def grade(lado):
    """The brand grid: rectangles (x, y, width, height, colour)."""
    celula = lado * 0.26
    vao = (lado - 3 * celula) / 4
    return [(vao + j * (celula + vao), vao + i * (celula + vao), celula, celula,
             BURGUNDY if (i, j) == (1, 1) else NAVY) for i in range(3) for j in range(3)], celula * 0.22


def barras(lado):
    """Three bars of the grid's columns rising to the right, the last burgundy."""
    celula = lado * 0.26
    vao = (lado - 3 * celula) / 4
    base = lado - vao
    alturas = (0.40, 0.65, 0.90)
    return [(vao + j * (celula + vao), base - a * (lado - 2 * vao), celula, a * (lado - 2 * vao),
             BURGUNDY if j == 2 else NAVY) for j, a in enumerate(alturas)], celula * 0.22


def png(lado, desenho=grade):
    formas, raio = desenho(lado)
    linhas = []
    for y in range(lado):
        linha = b"\x00"
        for x in range(lado):
            cor, alfa = CREAM, 255
            px, py = x + 0.5, y + 0.5
            for x0, y0, largura, altura, c in formas:
                if dentro(px, py, x0, y0, largura, altura, raio):
                    cor = c
            linha += bytes(cor) + bytes([alfa])
        linhas.append(linha)

    def bloco(tipo, dados):
        return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados) & 0xFFFFFFFF)

    cab = struct.pack(">IIBBBBB", lado, lado, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", cab) + bloco(b"IDAT", zlib.compress(b"".join(linhas), 9))
            + bloco(b"IEND", b""))


def ico(tamanhos):
    imagens = [png(t) for t in tamanhos]
    saida = struct.pack("<HHH", 0, 1, len(imagens))
    deslocamento = 6 + 16 * len(imagens)
    for t, dados in zip(tamanhos, imagens):
        saida += struct.pack("<BBBBHHII", t % 256, t % 256, 0, 0, 1, 32, len(dados), deslocamento)
        deslocamento += len(dados)
    return saida + b"".join(imagens)


def main():
    pasta = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "icones")
    os.makedirs(pasta, exist_ok=True)
    with open(os.path.join(pasta, "icone-32x32.png"), "wb") as f:
        f.write(png(32))
    with open(os.path.join(pasta, "icone-256x256.png"), "wb") as f:
        f.write(png(256))
    with open(os.path.join(pasta, "icone-windows.ico"), "wb") as f:
        f.write(ico([16, 32, 48, 256]))
    for t in (32, 256):
        with open(os.path.join(pasta, "analisador-%dx%d.png" % (t, t)), "wb") as f:
            f.write(png(t, barras))


if __name__ == "__main__":
    main()
