#!/usr/bin/env python3
"""Synthesises the 15 conditioned-reinforcement sounds rc_01.wav ... rc_15.wav.

Each sound is short (0.15 to 0.5 s), mono, 44100 Hz, 16-bit PCM, and made
only from sine tones, so its origin is clean. The files are committed; run
this again only to change them:  python3 scripts/gerar_sons.py resources/sons
"""
import math
import struct
import sys
import wave
from pathlib import Path

TAXA = 44100


def envelope(i, n, ataque=0.005, queda=0.06):
    t = i / TAXA
    dur = n / TAXA
    a = min(1.0, t / ataque) if ataque > 0 else 1.0
    r = min(1.0, (dur - t) / queda) if queda > 0 else 1.0
    return max(0.0, min(a, r))


def nota(freq, dur, amp=0.6, harmonicos=(1.0,), decaimento=0.0):
    n = int(TAXA * dur)
    out = []
    for i in range(n):
        t = i / TAXA
        v = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonicos))
        v /= sum(harmonicos)
        v *= math.exp(-decaimento * t)
        out.append(amp * v * envelope(i, n))
    return out


def varredura(f0, f1, dur, amp=0.55):
    n = int(TAXA * dur)
    fase = 0.0
    out = []
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        fase += 2 * math.pi * f / TAXA
        out.append(amp * math.sin(fase) * envelope(i, n))
    return out


def silencio(dur):
    return [0.0] * int(TAXA * dur)


def seq(*partes):
    r = []
    for p in partes:
        r.extend(p)
    return r


SINO = (1.0, 0.5, 0.25)
SONS = {
    1: lambda: nota(880, 0.18, harmonicos=SINO, decaimento=8),                       # bright ping
    2: lambda: seq(nota(660, 0.09), nota(990, 0.14)),                                 # rising two-note
    3: lambda: seq(nota(523, 0.08), nota(659, 0.08), nota(784, 0.16)),               # major arpeggio
    4: lambda: varredura(500, 1500, 0.22),                                            # upward sweep
    5: lambda: nota(1320, 0.15, harmonicos=(1.0, 0.3), decaimento=14),               # high chime
    6: lambda: seq(nota(784, 0.07), silencio(0.03), nota(784, 0.07)),                # double beep
    7: lambda: nota(440, 0.3, harmonicos=(1.0, 0.6, 0.4, 0.2), decaimento=6),        # soft bell
    8: lambda: seq(nota(1047, 0.08), nota(1319, 0.08), nota(1568, 0.2, decaimento=6)),  # coin-like run
    9: lambda: varredura(1200, 600, 0.2),                                             # downward sweep
    10: lambda: seq(*[nota(f, 0.05) for f in (600, 800, 1000, 1200)]),               # quick scale
    11: lambda: nota(330, 0.35, harmonicos=(1.0, 0.5), decaimento=4),                # low gong
    12: lambda: seq(nota(988, 0.06), silencio(0.02), nota(988, 0.06), silencio(0.02), nota(1319, 0.12)),
    13: lambda: [a + b for a, b in zip(nota(700, 0.25, 0.35), nota(1050, 0.25, 0.35))],  # fifth chord
    14: lambda: varredura(800, 1000, 0.12) + varredura(1000, 1600, 0.12),            # chirp
    15: lambda: seq(nota(1568, 0.1, decaimento=10), nota(1175, 0.1, decaimento=10), nota(1568, 0.25, decaimento=8)),
}


def gravar(caminho, amostras):
    with wave.open(str(caminho), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TAXA)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in amostras))


def main():
    destino = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "sons")
    destino.mkdir(parents=True, exist_ok=True)
    for n, gerar in SONS.items():
        gravar(destino / f"rc_{n:02d}.wav", gerar())
    print(f"{len(SONS)} sons em {destino}")


if __name__ == "__main__":
    main()
