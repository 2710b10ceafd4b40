#!/usr/bin/env python3
"""Runs each test program of a build whole, its tests in a shuffled order, once
per seed: a test that passes alone (as ctest runs it) but fails after another
one shows here. The tests of a program are those ctest lists for it, with the
arguments, environment and folder ctest gives them; programs whose tests ctest
runs alone run alone here too, after the others.

  scripts/embaralhar_testes.py [--build build] [--sementes 1 2 3] [-j 4]
      [--excluir 'SomComPlayer.*:...'] [--programa REGEX] [--limite 1800]

Prints one line per program and seed, and the failed tests with the command
that repeats them; the logs stay in <build>/embaralhar/. Exit status 1 when any
run failed.
"""
import argparse
import concurrent.futures
import fnmatch
import json
import os
import re
import subprocess
import sys
import time


def programas(build):
    saida = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True)
    r = {}
    for t in json.loads(saida.stdout)["tests"]:
        cmd = t.get("command") or []
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        filtros = [a for a in cmd[1:] if a.startswith("--gtest_filter=")]
        if not filtros or props.get("DISABLED"):
            continue
        p = r.setdefault(cmd[0], {"args": [a for a in cmd[1:] if not a.startswith("--gtest_filter=")],
                                  "env": {}, "dir": props.get("WORKING_DIRECTORY", build), "testes": [],
                                  "sozinho": False, "limite": 0})
        p["testes"].append(filtros[0].split("=", 1)[1])
        for e in props.get("ENVIRONMENT", []):
            k, _, v = e.partition("=")
            p["env"][k] = v
        p["sozinho"] = p["sozinho"] or bool(props.get("RUN_SERIAL"))
        p["limite"] += float(props.get("TIMEOUT", 0) or 0)
    return r


def rodar(prog, p, semente, excluir, pasta, limite):
    testes = [t for t in p["testes"] if not any(fnmatch.fnmatchcase(t, x) for x in excluir)]
    nome = os.path.basename(prog)
    log = os.path.join(pasta, f"{nome}.{semente}.log")
    if not testes:
        return nome, semente, "vazio", [], log, 0.0, ""
    filtro = ":".join(testes)
    cmd = [prog, *p["args"], "--gtest_shuffle", f"--gtest_random_seed={semente}", f"--gtest_filter={filtro}"]
    env = dict(os.environ, **p["env"])
    t0 = time.monotonic()
    with open(log, "w") as f:
        try:
            rc = subprocess.run(cmd, cwd=p["dir"], env=env, stdout=f, stderr=subprocess.STDOUT,
                                timeout=limite).returncode
            estado = "ok" if rc == 0 else f"falhou (saída {rc})"
        except subprocess.TimeoutExpired:
            estado = "passou do limite"
    texto = open(log, errors="replace").read()
    falhas = sorted(set(re.findall(r"^\[  FAILED  \] (\S+) \(", texto, re.M)))
    if estado != "ok" and not falhas:
        corridos = re.findall(r"^\[ RUN      \] (\S+)$", texto, re.M)
        if corridos:
            falhas = [corridos[-1] + " (o último a começar)"]
    repetir = " ".join([prog, *p["args"], "--gtest_shuffle", f"--gtest_random_seed={semente}", f"'--gtest_filter={filtro}'"])
    return nome, semente, estado, falhas, log, time.monotonic() - t0, repetir


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument("--build", default="build")
    a.add_argument("--sementes", type=int, nargs="+", default=[1, 2, 3])
    a.add_argument("-j", type=int, default=4)
    a.add_argument("--excluir", default="", help="gtest-style patterns separated by ':'")
    a.add_argument("--programa", default="", help="only programs whose name matches")
    a.add_argument("--limite", type=float, default=1800, help="seconds for one program and seed")
    o = a.parse_args()
    build = os.path.abspath(o.build)
    pasta = os.path.join(build, "embaralhar")
    os.makedirs(pasta, exist_ok=True)
    excluir = [x for x in o.excluir.split(":") if x]
    progs = {k: v for k, v in programas(build).items() if re.search(o.programa, os.path.basename(k))}
    juntos = [(k, s) for k, v in progs.items() if not v["sozinho"] for s in o.sementes]
    sozinhos = [(k, s) for k, v in progs.items() if v["sozinho"] for s in o.sementes]
    ruins = []

    def contar(r):
        nome, semente, estado, falhas, log, dur, repetir = r
        print(f"{nome} semente {semente}: {estado} ({dur:.0f} s)", flush=True)
        if estado not in ("ok", "vazio"):
            ruins.append(r)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, o.j)) as ex:
        for r in ex.map(lambda ks: rodar(ks[0], progs[ks[0]], ks[1], excluir, pasta, o.limite), juntos):
            contar(r)
    for k, s in sozinhos:
        contar(rodar(k, progs[k], s, excluir, pasta, o.limite))
    for nome, semente, estado, falhas, log, dur, repetir in ruins:
        print(f"\n{nome} semente {semente}: {estado}; log {log}")
        for f in falhas:
            print(f"  {f}")
        print(f"  repetir: {repetir[:400]}{' ...' if len(repetir) > 400 else ''}")
    return 1 if ruins else 0


if __name__ == "__main__":
    sys.exit(main())
