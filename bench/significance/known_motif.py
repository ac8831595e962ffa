#!/usr/bin/env python3
"""Of a run's reported motifs (OUTDIR/motifs.meme, OUTDIR/summary.json), the
one most like a known motif given in IUPAC letters, with its E-value and its
rank by E-value, and the motifs significant against the controls.

  known_motif.py OUTDIR IUPAC

Similarity: the Pearson correlation of aligned columns (frequencies of A, C,
G, T), summed at the best ungapped offset on either strand and divided by
the known motif's columns other than N; a known column beyond the reported
motif's ends counts 0. Prints one tab-separated line:
  similarity  id  E  rank  significant_count  significant_consensuses  seconds
"""
import json
import math
import sys

IUPAC = {"A": "A", "C": "C", "G": "G", "T": "T", "R": "AG", "Y": "CT", "S": "CG", "W": "AT",
         "K": "GT", "M": "AC", "B": "CGT", "D": "AGT", "H": "ACT", "V": "ACG", "N": "ACGT"}


def known_matrix(word):
    return [[1.0 / len(IUPAC[c]) if b in IUPAC[c] else 0.0 for b in "ACGT"] for c in word]


def pearson(x, y):
    mx, my = sum(x) / 4, sum(y) / 4
    sx = math.sqrt(sum((a - mx) ** 2 for a in x))
    sy = math.sqrt(sum((b - my) ** 2 for b in y))
    if sx == 0 or sy == 0:
        return 0.0
    return sum((a - mx) * (b - my) for a, b in zip(x, y)) / (sx * sy)


def similarity(known, found):
    informative = [j for j, row in enumerate(known) if len(set(row)) > 1]  # N columns skipped
    reverse = [row[::-1] for row in found[::-1]]
    best = 0.0
    for matrix in (found, reverse):
        for offset in range(-len(known), len(matrix) + 1):
            total = 0.0
            for j in informative:
                at = j + offset
                if 0 <= at < len(matrix):
                    total += pearson(known[j], matrix[at])
            best = max(best, total / max(1, len(informative)))
    return best


def main():
    folder, word = sys.argv[1], sys.argv[2]
    with open(folder + "/summary.json") as handle:
        summary = json.load(handle)
    evalue, significant, matrices = {}, [], {}
    for motif in summary["motifs"]:
        if not motif["inMotifsMeme"]:
            continue
        verdict = motif["significance"]
        evalue[motif["id"]] = verdict["log10EValue"]
        matrices[motif["id"]] = motif["frequencies"]
        if verdict["significant"]:
            significant.append(motif["consensus"])
    known = known_matrix(word)
    scored = sorted(((similarity(known, m), i) for i, m in matrices.items()), reverse=True)
    seconds = summary["significance"]["wallSeconds"] if summary["significance"] else 0
    if not scored:
        print("0.00\t-\t-\t-\t0\t-\t%.2f" % seconds)
        return
    sim, best = scored[0]
    rank = 1 + sum(1 for e in evalue.values() if e < evalue[best])
    print("%.2f\t%s\t%s\t%d\t%d\t%s\t%.2f" % (sim, best, "1e%.1f" % evalue[best], rank,
                                            len(significant), ",".join(significant) or "-",
                                            seconds))


if __name__ == "__main__":
    main()
