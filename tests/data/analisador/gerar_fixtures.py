#!/usr/bin/env python3
"""Writes the analyzer's fixture files: session CSVs laid out the way the
main program writes them, and a sealed copy made with an independent
implementation of the envelope (the 'cryptography' package), so the C++
opener is checked against bytes it did not produce itself.

Run from this folder: python3 gerar_fixtures.py
"""
import base64
import hashlib
import json
import math
import os
import random

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives import serialization

AQUI = os.path.dirname(os.path.abspath(__file__))
CRLF = "\r\n"


def celula(v):
    s = "" if v is None else str(v)
    if any(c in s for c in ',"\r\n'):
        s = '"' + s.replace('"', '""') + '"'
    return s


def linha(celulas):
    return ",".join(celula(c) for c in celulas) + CRLF


def calcular_u(cliques, n_figs):
    total = sum(cliques)
    if n_figs < 2:
        return None
    minimo = 50 if n_figs >= 7 else 30 if n_figs >= 4 else 20
    if total < minimo:
        return None
    h = 0.0
    for v in cliques:
        if v > 0:
            p = v / total
            h -= p * math.log2(p)
    return round(h / math.log2(n_figs), 4)


def sessao(absoluta, semente=7):
    rnd = random.Random(semente)
    figs = ["Gato.jpg", "Casa.PNG", "Sol.jpeg"]
    fases = [(1, "CRF", 60), (2, "FR", 90), (3, "EXT", 60)]
    texto = "\ufeff"
    meta = [("Titulo", "Teste, com vírgula"), ("Participante", "Ana"), ("Maquina", "Máq. 1 — lab"),
            ("Data", "01/12/2026"), ("Hora_inicio", "10:00:00"), ("Hora_fim", "10:03:30"),
            ("Versao_Veltramond", "2.1.4"), ("Perfil_cor", "padrao"),
            ("Tipo_de_registro", "absoluta" if absoluta else "acumulada"), ("Registro_por_minuto", "Sim"),
            ("Atribuicao_de_respostas", "fase_de_emissao")]
    for k, v in meta:
        texto += linha([k, v])
    texto += linha(["", "Fase", "Esquema", "Parametro_esquema", "Quantidade_Figuras", "Tempo_exibicao_s",
                    "Tela_vazia_s", "Reforcos_p_encerrar", "Tempo_p_encerrar", "Figura_alvo",
                    "Reforco_condicionado_espiral", "Reforco_condicionado_brilho",
                    "Reforco_condicionado_mais1", "Reforco_condicionado_sons"])
    for i, (n, esq, _) in enumerate(fases):
        texto += linha(["Configuracao" if i == 0 else "", n, esq, "—", 3, 10, 0, "—", "—", "—",
                        "Sim" if esq == "EXT" else "Nao", "Nao", "Nao", ""])
    texto += CRLF
    texto += linha(["Respostas por segundo durante exibicao das figuras (frequencia absoluta)" if absoluta
                    else "Respostas durante exibicao das figuras"])
    cab = ["Tempo_em_segundos", "Fase"] + ["Cliques_" + f for f in figs] + \
          ["Cliques_fig%d" % k for k in range(4, 10)] + \
          ["Pontos", "Progresso", "Reforco_condicionado", "Quantidade_Figuras", "Figura_alvo", "LAG_apresentado",
           "LAG_apresentado_acumulado", "U_imprevisibilidade", "Cliques_vazia_exibicao", "Modo_posicao_grade"] + \
          ["Grade_pos%d" % k for k in range(1, 10)]
    texto += linha(cab)
    acum = [0, 0, 0]
    pontos = 0
    lag_acum = 0
    t = 0
    pesos = {1: [6, 1, 1], 2: [1, 1, 1], 3: [1, 4, 1]}
    for n, esq, dur in fases:
        for _ in range(dur):
            t += 1
            no_seg = [0, 0, 0]
            for _k in range(rnd.choice([0, 1, 1, 2])):
                j = rnd.choices([0, 1, 2], weights=pesos[n])[0]
                no_seg[j] += 1
                if esq != "EXT" and (esq == "CRF" or rnd.random() < 0.3):
                    pontos += 1
            acum = [a + b for a, b in zip(acum, no_seg)]
            lag = rnd.randint(0, 3)
            lag_acum += lag
            u = calcular_u(acum, 3)
            valores = no_seg if absoluta else acum
            ref = "Sim" if esq == "EXT" else "Nao"
            texto += linha([t, n] + valores + [0] * 6 +
                           [pontos, "x", ref, 3, "—", lag, lag_acum, "" if u is None else u, 0, "Fixa"] +
                           figs + ["vazio"] * 6)
    texto += CRLF * 5
    texto += linha(["Respostas durante tela vazia"])
    texto += linha(["Fase", "Total_acumulado_de_vezes_que_a_tela_vazia_foi_exibida",
                    "Cliques_acumulados_durante_tela_vazia"])
    texto += CRLF * 5
    texto += linha(["Textos e respostas ao fim da fase"])
    texto += linha(["Fase", "Texto_exibido", "Resposta"])
    texto += linha([1, "Muito bem,\n\"continue\"", "ok"])
    texto += CRLF * 5
    texto += linha(["Respostas por minuto durante exibicao das figuras (frequencia acumulada)"])
    texto += linha(["Minuto_na_fase", "Fase", "Duracao_bloco_s", "Tempo_em_segundos_fim"] +
                   ["Cliques_" + f for f in figs] + ["Cliques_fig%d" % k for k in range(4, 10)])
    texto += linha([1, 1, 60, 60] + [999] * 9)
    return texto.encode("utf-8")


def sessao_curta():
    """A session of four seconds with every section, small enough to be cut
    after each of its bytes: quoted cells in the metadata, in the header and
    the data rows (a figure's name with a comma, past the columns the reader
    takes) and in the texts section (a comma, a doubled quote, a line break
    and two-byte characters inside), and three-byte characters in the rows."""
    figs = ["Gato, preto.jpg", "Casa.PNG"]
    texto = "\ufeff"
    for k, v in [("Titulo", "Curta, é"), ("Participante", "Ana"), ("Data", "01/12/2026"),
                 ("Tipo_de_registro", "acumulada")]:
        texto += linha([k, v])
    texto += linha(["", "Fase", "Esquema", "Parametro_esquema"])
    texto += linha(["Configuracao", 1, "CRF", "—"])
    texto += linha(["", 2, "EXT", "—"])
    texto += CRLF
    texto += linha(["Respostas durante exibicao das figuras"])
    cab = ["Tempo_em_segundos", "Fase"] + ["Cliques_" + f for f in figs] + \
          ["Pontos", "Reforco_condicionado", "Quantidade_Figuras", "Figura_alvo", "LAG_apresentado",
           "U_imprevisibilidade", "Modo_posicao_grade", "Grade_pos1", "Grade_pos2"]
    texto += linha(cab)
    for t, fase, a, b, pontos, u in [(1, 1, 1, 0, 1, ""), (2, 1, 2, 1, 3, ""), (3, 2, 4, 1, 3, 0.7219),
                                     (4, 2, 4, 3, 3, 0.9852)]:
        texto += linha([t, fase, a, b, pontos, "Nao", 2, "—", 1, u, "Fixa"] + figs)
    texto += CRLF * 2
    texto += linha(["Respostas durante tela vazia"])
    texto += linha(["Fase", "Total_acumulado_de_vezes_que_a_tela_vazia_foi_exibida",
                    "Cliques_acumulados_durante_tela_vazia"])
    texto += linha([1, 0, 0])
    texto += CRLF * 2
    texto += linha(["Textos e respostas ao fim da fase"])
    texto += linha(["Fase", "Texto_exibido", "Resposta"])
    texto += linha([1, "Ótimo, é isso!\n\"continue\"", "sim, ok"])
    texto += CRLF * 2
    texto += linha(["Respostas por minuto durante exibicao das figuras (frequencia acumulada)"])
    texto += linha(["Minuto_na_fase", "Fase", "Duracao_bloco_s", "Tempo_em_segundos_fim"] +
                   ["Cliques_" + f for f in figs])
    texto += linha([1, 1, 2, 2, 2, 1])
    return texto.encode("utf-8")


def selar(dados, pub_bytes):
    eph = X25519PrivateKey.generate()
    epk = eph.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    shared = eph.exchange(X25519PublicKey.from_public_bytes(pub_bytes))
    chave = HKDF(algorithm=hashes.SHA256(), length=32, salt=None,
                 info=b"veltramond-mini-csv-v2" + epk + pub_bytes).derive(shared)
    nonce = os.urandom(12)
    return b"VTRM\x02" + epk + nonce + AESGCM(chave).encrypt(nonce, dados, None)


def embrulhar_k1(dados, k1):
    nonce = os.urandom(12)
    return b"VTRM\x01" + nonce + AESGCM(k1).encrypt(nonce, dados, None)


def escrever(nome, dados):
    caminho = os.path.join(AQUI, nome)
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with open(caminho, "wb") as f:
        f.write(dados)


def main():
    acumulada = sessao(False)
    escrever("sessao_acumulada.csv", acumulada)
    escrever("sessao_absoluta.csv", sessao(True))
    escrever("sessao_curta.csv", sessao_curta())

    k1 = hashlib.sha256(b"k1 de teste").digest()
    outra_k1 = hashlib.sha256(b"k1 de outra instituicao").digest()
    priv = X25519PrivateKey.from_private_bytes(hashlib.sha256(b"estudo de teste").digest())
    priv_bytes = priv.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                                    serialization.NoEncryption())
    pub_bytes = priv.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    outro = X25519PrivateKey.from_private_bytes(hashlib.sha256(b"outro estudo").digest())
    outro_pub = outro.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)

    escrever("selado/inst_key.bin", k1)
    escrever("selado/outra_inst_key.bin", outra_k1)
    escrever("selado/priv_estudo.bin", priv_bytes)
    b64 = base64.b64encode(embrulhar_k1(priv_bytes, k1)).decode()
    escrever("selado/chave-zk.json", json.dumps({"estudo": "teste", "priv_zk_enc": b64}).encode())
    escrever("selado/Ana_20261201_100330.csv.vtrm", selar(acumulada, pub_bytes))
    escrever("selado/Ana_20261201_100330.csv", selar(acumulada, pub_bytes))
    escrever("selado/de_outro_estudo.csv.vtrm", selar(acumulada, outro_pub))
    vazio = selar(b"", pub_bytes)
    escrever("selado/vazio.csv.vtrm", vazio)


if __name__ == "__main__":
    main()
