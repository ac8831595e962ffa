#!/usr/bin/env python3
"""Scores the last report of a Tessalune results file against planted sites.

  score_sites.py --truth SET.truth.json RESULTS.txt
  score_sites.py --crp0 crp0.fa RESULTS.txt

Prints one tab-separated line: sites found, sites known, sites reported, nSn,
nPPV, nPC. Nucleotide level: the union of the reported sites' positions
against the union of the true sites' positions (0-based, forward strand,
strand ignored); nSn = TP/(TP+FN), nPPV = TP/(TP+FP), nPC = TP/(TP+FN+FP). A
true site is found when a reported site in the same sequence overlaps it by
at least half the shorter of the two.
"""
import argparse
import json
import re
import sys

CRP_WIDTH = 22
SITE_LINE = re.compile(r"^(.*)\t([fr])\t(-?\d+)\t\t(\d+\.\d+)\t$")
MOTIF_LINE = re.compile(r"^Motif_\d+:$")


def first_word(name):
    name = name.strip()
    if name.startswith(">"):
        name = name[1:]
    parts = name.split()
    return parts[0] if parts else ""


def read_fasta(path):
    records, name, letters = [], None, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith(">"):
                if name is not None:
                    records.append((name, "".join(letters)))
                name, letters = line, []
            elif name is not None:
                letters.append("".join(c for c in line if c.isalpha()))
    if name is not None:
        records.append((name, "".join(letters)))
    return records


def planted_truth(path):
    with open(path) as f:
        data = json.load(f)
    lengths, sites = {}, []
    for rec in data["sequences"]:
        lengths[rec["name"]] = rec["length"]
        sites += [(rec["name"], s["start"], s["width"]) for s in rec["sites"]]
    return lengths, sites


def crp0_truth(path):
    lengths, sites = {}, []
    for header, seq in read_fasta(path):
        words = header[1:].split()
        lengths[words[0]] = len(seq)
        for num in words[1:]:
            start = int(num) - 1
            sites.append((words[0], start, min(CRP_WIDTH, len(seq) - start)))
    return lengths, sites


def reported_sites(path):
    """Sites of every motif block of the file's last report: (name, start, width)."""
    with open(path, errors="replace", newline="") as f:
        lines = f.read().split("\n")
    firsts = [i for i, line in enumerate(lines) if line == "Motif_1:"]
    if not firsts:
        sys.exit("score_sites.py: %s: no report found" % path)
    sites, i = [], firsts[-1]
    while i < len(lines) and MOTIF_LINE.match(lines[i]):
        i += 1
        if i < len(lines) and lines[i].startswith("number of sites: "):
            count = int(lines[i].split(":")[1])
            i += 2  # the count and the column header
            while i < len(lines) and re.match(r"^\d+\t", lines[i]):
                i += 1
            for _ in range(count):
                m = SITE_LINE.match(lines[i])
                if not m:
                    sys.exit("score_sites.py: %s: line %d is not a site line" % (path, i + 1))
                sites.append((first_word(m.group(1)), int(m.group(3)), len(lines[i + 1].strip())))
                i += 2
        else:
            i += 1  # "No sites found!"
        while i < len(lines) and (lines[i].strip() == "" or set(lines[i].strip()) == {"*"}):
            i += 1
    return sites


def covered(sites, lengths):
    out = set()
    for name, start, width in sites:
        n = lengths[name]
        out.update((name, p) for p in range(max(0, start), min(n, start + width)))
    return out


def overlaps(a, b):
    if a[0] != b[0]:
        return False
    inter = min(a[1] + a[2], b[1] + b[2]) - max(a[1], b[1])
    return 2 * inter >= min(a[2], b[2])


def score(truth_sites, lengths, pred):
    pred = [s for s in pred if s[0] in lengths]
    true_pos, pred_pos = covered(truth_sites, lengths), covered(pred, lengths)
    tp = len(true_pos & pred_pos)
    fn, fp = len(true_pos) - tp, len(pred_pos) - tp
    by_seq = {}
    for s in pred:
        by_seq.setdefault(s[0], []).append(s)
    found = sum(any(overlaps(t, p) for p in by_seq.get(t[0], [])) for t in truth_sites)

    def ratio(a, b):
        return a / b if b else 0.0

    return found, len(truth_sites), len(pred), ratio(tp, tp + fn), ratio(tp, tp + fp), ratio(tp, tp + fn + fp)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    src = ap.add_mutually_exclusive_group(required=True)
    src.add_argument("--truth", help="truth JSON of a planted set")
    src.add_argument("--crp0", help="crp0 FASTA: header numbers are 1-based starts of 22-letter sites")
    ap.add_argument("results")
    a = ap.parse_args()
    lengths, truth_sites = planted_truth(a.truth) if a.truth else crp0_truth(a.crp0)
    found, known, reported, nsn, nppv, npc = score(truth_sites, lengths, reported_sites(a.results))
    print("%d\t%d\t%d\t%.3f\t%.3f\t%.3f" % (found, known, reported, nsn, nppv, npc))


if __name__ == "__main__":
    main()
