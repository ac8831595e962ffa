#!/usr/bin/env python3
"""Writes a small planted set for checking accuracy on data other than the dev sets.

  make_planted.py OUT_PREFIX        # writes OUT_PREFIX.fa and OUT_PREFIX.truth.json
  make_planted.py --gc OUT_PREFIX   # the GC-rich set (gcplant)

40 sequences of 800 letters from an AT-rich first-order Markov chain; a
quarter of them carry a stretch of 40-80 letters of (CA)n or (GA)n repeat or
of poly-T, and half of them one module of 150 letters holding 2 to 4 sites
of two motifs of their own (each site on a random strand, letters drawn from
the motif's columns). Fixed seed: the files are the same at every call.

With --gc the chain is GC-rich instead (about 66 % G and C, CpG not
depleted, as in a CpG island), the stretches are (GGC)n, (CCG)n or runs of
G, and the two motifs are others, with a seed of their own.
"""
import json
import random
import sys

SEED = 20261212
NSEQ, LENGTH, MODULE = 40, 800, 150
# transition rows P(next | current), current in A, C, G, T order
MARKOV = {"A": [0.38, 0.14, 0.18, 0.30], "C": [0.33, 0.22, 0.10, 0.35],
          "G": [0.30, 0.20, 0.22, 0.28], "T": [0.25, 0.15, 0.20, 0.40]}
CONSENSUS = {"m1": "CCAATCAGGA", "m2": "GTTGCTCACG"}
FIRST = [0.3, 0.2, 0.2, 0.3]
UNITS = ["CA", "GA", "T"]
# The GC-rich set (--gc).
GC_SEED = 20261213
GC_MARKOV = {"A": [0.20, 0.32, 0.33, 0.15], "C": [0.17, 0.33, 0.32, 0.18],
             "G": [0.16, 0.34, 0.33, 0.17], "T": [0.12, 0.33, 0.36, 0.19]}
GC_CONSENSUS = {"m1": "CAGGAAGTGA", "m2": "TAATTGCGCA"}
GC_FIRST = [0.17, 0.33, 0.33, 0.17]
GC_UNITS = ["GGC", "CCG", "G"]
COMP = str.maketrans("ACGT", "TGCA")


def pfm(consensus):
    rows = []
    for c in consensus:
        rows.append([0.76 if b == c else 0.08 for b in "ACGT"])
    return rows


def draw(rng, probs):
    return rng.choices("ACGT", weights=probs)[0]


def main():
    gc = sys.argv[1] == "--gc"
    prefix = sys.argv[2] if gc else sys.argv[1]
    seed = GC_SEED if gc else SEED
    markov = GC_MARKOV if gc else MARKOV
    first = GC_FIRST if gc else FIRST
    units = GC_UNITS if gc else UNITS
    rng = random.Random(seed)
    motifs = {m: pfm(c) for m, c in (GC_CONSENSUS if gc else CONSENSUS).items()}
    fasta, records = [], []
    for i in range(NSEQ):
        name = ("gc_%04d" if gc else "own_%04d") % (i + 1)
        seq = [draw(rng, first)]
        while len(seq) < LENGTH:
            seq.append(draw(rng, markov[seq[-1]]))
        if i % 4 == 1:
            unit = rng.choice(units)
            n = rng.randint(40, 80)
            at = rng.randint(0, LENGTH - n)
            stretch = (unit * n)[:n]
            seq[at:at + n] = list(stretch)
        sites, modules = [], []
        if i % 2 == 0:
            start = rng.randint(0, LENGTH - MODULE)
            modules.append([start, start + MODULE - 1])
            count = rng.randint(2, 4)
            slots = sorted(rng.sample(range(0, MODULE - 10, 12), count))
            for off in slots:
                motif = rng.choice(sorted(motifs))
                word = "".join(draw(rng, col) for col in motifs[motif])
                strand = rng.choice("+-")
                placed = word if strand == "+" else word.translate(COMP)[::-1]
                pos = start + off
                seq[pos:pos + len(word)] = list(placed)
                sites.append({"motif": motif, "start": pos, "width": len(word), "strand": strand,
                              "word": word})
        text = "".join(seq)
        fasta.append(">%s\n%s\n" % (name, "\n".join(text[j:j + 80] for j in range(0, LENGTH, 80))))
        records.append({"name": name, "length": LENGTH, "sites": sites, "modules": modules})
    with open(prefix + ".fa", "w") as f:
        f.write("".join(fasta))
    truth = {"name": prefix.split("/")[-1], "generator": "make_planted.py" + (" --gc" if gc else ""), "seed": seed,
             "fasta": prefix.split("/")[-1] + ".fa",
             "coordinates": "0-based; module [start, end] inclusive; site start = leftmost forward-strand position",
             "motifs": {m: {"pfm": p} for m, p in motifs.items()}, "sequences": records}
    with open(prefix + ".truth.json", "w") as f:
        json.dump(truth, f, indent=1)


if __name__ == "__main__":
    main()
