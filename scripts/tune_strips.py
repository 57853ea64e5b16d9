#!/usr/bin/env python3
"""Proposes strip and pay-table changes for one machine and scores them with slotmath.

    scripts/tune_strips.py base --machine N --base 0.16 [--steps 600] [--write]
    scripts/tune_strips.py features --machine N --series 20.7 [--steps 300] [--write]
    scripts/tune_strips.py score --machine N

`base` searches the normal strips and the pay table for the base-game
return asked, a hit frequency of 26.5-37 % and at most 18.5 % of paid spins
winning less than the bet. `features` then searches the free-game and zone
strips until a free-game series and a zone each bring about the bets asked.
Both keep every cell of symbols 9, 10 and 11 where it is (the reel-back,
restart and forced-stop rows are built around them, so the starts stay as
they are), keep the ladder of the normal strips and the pays (see
ladder_faults; the feature strips are rich on purpose and keep no ladder)
and change one cell or one pay at a time, keeping a change when the score
does not get worse. `features` also charges each cell changed from where it
started, so the strips move no further than the series ask. Scores come
from `slotmath report --json` on a fixed seed with the bonus games left
out, so two candidates meet the same draws; check a result with a longer
report on another seed before keeping it. Without --write the result goes
to --out (a folder under /tmp); with it, into data/.
"""
import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")
SLOTMATH = os.path.join(ROOT, "build", "release", "slotmath")

FOLDERS = {1: "kanzashi", 2: "nangoku", 3: "sengoku"}
SETS = ("nomal", "free", "high")
SPECIAL = (9, 10, 11)
LADDER = (1, 2, 3, 4, 5, 6, 7, 8, 13)  # paying symbols, lowest first
WILD = 12
WORDS = {"nomal": "normal play", "free": "free games", "high": "the High Chance Zone"}


def strip_path(data, m, s):
    return os.path.join(data, FOLDERS[m], "pic_%s_%d.xml" % (s, m))


def pay_path(data, m):
    return os.path.join(data, FOLDERS[m], "payout_%d.xml" % m)


def read_strips(path):
    text = open(path, encoding="utf-8").read()
    reels, names = [], {}
    for reel in re.findall(r"<reel>(.*?)</reel>", text, re.S):
        cells = re.findall(r"<name>(.*?)</name><pic>(\d+)</pic>", reel)
        reels.append([int(p) for _, p in cells])
        for n, p in cells:
            names.setdefault(int(p), n)
    return reels, names


def read_pays(path):
    text = open(path, encoding="utf-8").read()
    rows, names = [], {}
    for pic in re.findall(r"<pic>(.*?)</pic>", text, re.S):
        cells = re.findall(r"<name>(.*?)</name><coin>(\d+)</coin>", pic)
        rows.append([int(c) for _, c in cells])
        names[len(rows)] = re.sub(r"^\d+ x ", "", cells[0][0])
    return rows, names


def write_strips(path, m, s, reels, names):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- %s: reel strips for %s -->" % (FOLDERS[m], WORDS[s]), "<strips>"]
    for reel in reels:
        out.append("  <reel>")
        out += ["    <rank><name>%s</name><pic>%d</pic></rank>" % (names[p], p) for p in reel]
        out.append("  </reel>")
    out.append("</strips>")
    open(path, "w", encoding="utf-8").write("\n".join(out) + "\n")


def write_pays(path, m, rows, names):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- %s: pay per coin of line bet, by symbol and count -->" % FOLDERS[m], "<payout>"]
    for i, row in enumerate(rows):
        out.append("  <pic>")
        out += ["    <kindof><name>%d x %s</name><coin>%d</coin></kindof>" % (n + 1, names[i + 1], c)
                for n, c in enumerate(row)]
        out.append("  </pic>")
    out.append("</payout>")
    open(path, "w", encoding="utf-8").write("\n".join(out) + "\n")


class Machine:
    def __init__(self, m, data):
        self.m = m
        self.strips, self.names = {}, {}
        for s in SETS:
            self.strips[s], names = read_strips(strip_path(data, m, s))
            self.names.update(names)
        self.pays, self.pay_names = read_pays(pay_path(data, m))

    def save(self, data):
        os.makedirs(os.path.join(data, FOLDERS[self.m]), exist_ok=True)
        for s in SETS:
            write_strips(strip_path(data, self.m, s), self.m, s, self.strips[s], self.names)
        write_pays(pay_path(data, self.m), self.m, self.pays, self.pay_names)

    def copy(self):
        c = Machine.__new__(Machine)
        c.m, c.names, c.pay_names = self.m, self.names, self.pay_names
        c.strips = {s: [list(r) for r in v] for s, v in self.strips.items()}
        c.pays = [list(r) for r in self.pays]
        return c


def ladder_faults(mach):
    """How far the data is from a designer's ladder: every paying symbol at
    least twice on every normal reel and a higher-paying one never more
    common; pays rising with the symbol (3 of a kind may tie) and with
    the count."""
    faults = 0
    for reel in mach.strips["nomal"]:  # the feature strips are rich on purpose
        counts = [reel.count(p) for p in LADDER]
        faults += sum(max(0, b - a) for a, b in zip(counts, counts[1:]))
        faults += sum(max(0, 2 - c) for c in counts)
    for n in range(2, 5):
        col = [mach.pays[p - 1][n] for p in LADDER[:-1]]  # the long symbol pays by its own row
        faults += sum(1 for a, b in zip(col, col[1:]) if a > b or (a == b and n > 2))  # 3 of a kind may tie
    for p in LADDER:
        row = mach.pays[p - 1]
        faults += sum(1 for a, b in zip(row[2:], row[3:]) if a >= b) + (row[2] <= 0)
    return faults


def score_run(mach, spins, seed=7):
    work = tempfile.mkdtemp(prefix="tune")
    try:
        mach.save(work)
        out = subprocess.run([SLOTMATH, "report", "--machine", str(mach.m), "--data", work, "--spins", str(spins),
                              "--bonus-games", "0", "--seed", str(seed), "--jobs", "6", "--json"],
                             capture_output=True, text=True, check=True).stdout
    finally:
        shutil.rmtree(work)
    d = json.loads(out)
    mc = d["monte_carlo"]
    return {"base": d["exact"]["normal"]["return"], "hit": mc["hit_frequency"],
            "small": mc["small_win_share"], "free": mc["free_series_bets"], "zone": mc["zone_bets"]}


def base_cost(f, want):
    c = ((f["base"] - want) / 0.003) ** 2
    c += (max(0, 0.265 - f["hit"], f["hit"] - 0.37) / 0.005) ** 2
    c += (max(0, f["small"] - 0.185) / 0.005) ** 2
    return c


def feature_cost(f, want):
    return ((f["free"] - want) / 0.15) ** 2 + ((f["zone"] - want) / 0.15) ** 2


def open_cells(mach, s):
    return [(k, p) for k in range(5) for p in range(64) if mach.strips[s][k][p] not in SPECIAL]


def mutate_cells(mach, s, rng):
    c = mach.copy()
    cells = open_cells(c, s)
    k, p = rng.choice(cells)
    reel = c.strips[s][k]
    kind = rng.random()
    if kind < 0.35:  # stack: take a neighbour's symbol
        q = (p + rng.choice((-1, 1))) % 64
        if reel[q] in SPECIAL:
            return None
        reel[p] = reel[q]
    elif kind < 0.7:  # swap two open cells of the reel
        k2, p2 = rng.choice([cell for cell in cells if cell[0] == k])
        reel[p], reel[p2] = reel[p2], reel[p]
    else:  # another symbol
        choice = list(LADDER) + ([WILD] if k > 0 else [])
        reel[p] = rng.choice(choice)
    return c


def mutate_pays(mach, rng):
    c = mach.copy()
    if rng.random() < 0.15:
        f = rng.choice((0.95, 1.05))
        for p in LADDER:
            for n in range(2, 5):
                c.pays[p - 1][n] = max(1, round(c.pays[p - 1][n] * f))
        return c
    p, n = rng.choice(LADDER), rng.randrange(2, 5)
    v = c.pays[p - 1][n]
    c.pays[p - 1][n] = max(1, v + rng.choice((-1, 1)) * max(1, round(v * 0.08)))
    return c


def search(mach, steps, cost, mutate, spins, rng, label):
    f = score_run(mach, spins)
    faults = ladder_faults(mach)
    best = cost(f, mach) + 1000 * faults
    print("%s start: cost %.3f %s" % (label, best, fmt(f)), flush=True)
    for i in range(steps):
        cand = mutate(mach, rng)
        if cand is None:
            continue
        cand_faults = ladder_faults(cand)
        if cand_faults > faults:
            continue
        g = score_run(cand, spins)
        c = cost(g, cand) + 1000 * cand_faults
        if c <= best:
            mach, best, f, faults = cand, c, g, cand_faults
        if i % 25 == 0:
            print("%s step %d: cost %.3f %s" % (label, i, best, fmt(f)), flush=True)
    print("%s end: cost %.3f %s" % (label, best, fmt(f)), flush=True)
    return mach


def fmt(f):
    return "base %.4f hit %.4f small %.4f free %.2f zone %.2f" % (f["base"], f["hit"], f["small"], f["free"], f["zone"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("command", choices=("base", "features", "score"))
    ap.add_argument("--machine", type=int, required=True, choices=(1, 2, 3))
    ap.add_argument("--base", type=float, default=0.16)
    ap.add_argument("--series", type=float, default=20.7)
    ap.add_argument("--steps", type=int, default=600)
    ap.add_argument("--spins", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--from", dest="source", default=DATA)
    ap.add_argument("--scale", type=float, default=1.0, help="first multiply every line pay")
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "tuned"))
    a = ap.parse_args()
    rng = random.Random(a.seed)
    mach = Machine(a.machine, a.source)
    if a.command == "score":
        print(fmt(score_run(mach, a.spins or 4000000)))
        return 0
    if a.scale != 1.0:
        for p in LADDER:
            mach.pays[p - 1][2:] = [max(1, round(v * a.scale)) for v in mach.pays[p - 1][2:]]
    if a.command == "base":
        mut = lambda m, r: mutate_pays(m, r) if r.random() < 0.3 else mutate_cells(m, "nomal", r)
        mach = search(mach, a.steps, lambda f, m: base_cost(f, a.base), mut, a.spins or 400000, rng, "base")
    else:
        mut = lambda m, r: mutate_cells(m, r.choice(("free", "high")), r)
        start = mach.copy()

        # A changed cell costs a little, so the strips move no further from
        # the designer's than the series ask.
        def changed(m):
            return sum(x != y for s in ("free", "high") for a_, b_ in zip(m.strips[s], start.strips[s])
                       for x, y in zip(a_, b_))

        mach = search(mach, a.steps, lambda f, m: feature_cost(f, a.series) + 0.02 * changed(m), mut,
                      a.spins or 3000000, rng, "features")
    dest = DATA if a.write else a.out
    mach.save(dest)
    print("written to", dest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
