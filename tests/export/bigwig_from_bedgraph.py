#!/usr/bin/env python3
"""Writes FOLDER/modpr.bedgraph into a bigWig with pyBigWig and checks it.

Usage: bigwig_from_bedgraph.py GENOME.fa FOLDER

pyBigWig refuses rows that are out of order or overlap. Read back, every base
must hold the highest module probability that the module-probability file
(FOLDER/Output.txt_modpr.txt) gives it over the sequences whose region covers
it; bases printed as 0.000 there hold no value. Prints "ok" or the faults.
"""

import re
import sys

import pyBigWig


def chromosome_sizes(path):
    sizes, name = {}, None
    with open(path) as stream:
        for line in stream:
            if line.startswith(">"):
                name = line[1:].split()[0]
                sizes[name] = 0
            else:
                sizes[name] += len(line.strip())
    return sizes


def highest_values(path):
    """(chrom, base) -> the highest printed value over the regions covering it."""
    with open(path) as stream:
        lines = stream.read().split("**********\n")[-1].splitlines()
    highest, i = {}, 0
    while i < len(lines):
        head = re.match(r"^>(.*)\((\d+)\)$", lines[i])
        n = int(head.group(2))
        locus = re.match(r"^(?:.*::)?(.+):(\d+)-(\d+)(?:\(([+-])\))?$", head.group(1).split()[0])
        chrom, start, minus = locus.group(1), int(locus.group(2)), locus.group(4) == "-"
        for p in range(n):
            base = start + n - 1 - p if minus else start + p
            value = float(lines[i + 1 + p])
            highest[(chrom, base)] = max(highest.get((chrom, base), 0.0), value)
        i += 1 + n
    return highest


def main():
    genome, folder = sys.argv[1], sys.argv[2]
    sizes = chromosome_sizes(genome)
    out = pyBigWig.open(folder + "/modpr.bw", "w")
    out.addHeader(sorted(sizes.items()))
    with open(folder + "/modpr.bedgraph") as stream:
        for line in stream:
            chrom, start, end, value = line.split("\t")
            out.addEntries([chrom], [int(start)], ends=[int(end)], values=[float(value)])
    out.close()

    expected = highest_values(folder + "/Output.txt_modpr.txt")
    written = pyBigWig.open(folder + "/modpr.bw")
    faults = []
    for chrom, size in sorted(sizes.items()):
        values = written.values(chrom, 0, size)
        for base, got in enumerate(values):
            want = expected.get((chrom, base), 0.0)
            got = 0.0 if got != got else got  # NaN: no value
            if abs(got - want) > 1e-4:
                faults.append("%s:%d holds %.3f, expected %.3f" % (chrom, base, got, want))
    covered = sum(1 for v in expected.values() if v > 0)
    print("\n".join(faults[:10]) if faults else "ok %d" % covered)


main()
