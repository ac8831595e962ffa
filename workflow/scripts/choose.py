#!/usr/bin/env python3
"""Chooses, per data set, K by the model odds and the best chain within it.

Usage: choose.py --summary results/summary.tsv --out results/best.tsv
                 --runs runs --results results

For each data set: the K with the highest median Log-PMO over its seeds (a
tie goes to the smaller K), and within that K the seed with the highest best
log posterior (a tie goes to the smaller seed). Writes one row per data set
(dataset, K, seed, log_pmo, reason) and copies the chosen run's folder to
RESULTS/DATASET/best/ (from RUNS/DATASET/K{k}/seed{s}). A data set without any Log-PMO is an error naming it.
"""

import argparse
import csv
import math
import os
import shutil
import statistics
import sys


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


def choose(dataset, rows):
    """The chosen row of one data set and the reason, in words."""
    by_k = {}
    for row in rows:
        by_k.setdefault(int(row["K"]), []).append(row)
    medians = {}
    for k, runs in by_k.items():
        odds = [number(r["log_pmo"]) for r in runs]
        odds = [v for v in odds if v is not None]
        if odds:
            medians[k] = statistics.median(odds)
    if not medians:
        sys.exit(f"choose: data set {dataset}: no run has a Log-PMO (the runs need -B)")
    ranked = sorted(medians, key=lambda k: (-medians[k], k))
    best_k = ranked[0]
    runs = sorted(by_k[best_k], key=lambda r: int(r["seed"]))
    best = max(runs, key=lambda r: (number(r["best_log_posterior"]) or -math.inf,
                                    -int(r["seed"])))
    reason = (f"K={best_k} has the highest median Log-PMO, {medians[best_k]:.4g} over "
              f"{len(by_k[best_k])} seeds")
    if len(ranked) > 1:
        runner_up = ranked[1]
        reason += (f" (next K={runner_up} at {medians[runner_up]:.4g},"
                   f" {medians[best_k] - medians[runner_up]:.4g} lower)")
    reason += (f"; seed {best['seed']} has the highest best log posterior of K={best_k},"
               f" {best['best_log_posterior']}")
    return best, reason


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--summary", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--runs", required=True)
    parser.add_argument("--results", required=True)
    args = parser.parse_args()

    with open(args.summary, encoding="utf-8", newline="") as table:
        rows = list(csv.DictReader(table, delimiter="\t"))
    datasets = {}
    for row in rows:
        datasets.setdefault(row["dataset"], []).append(row)

    chosen = []
    for dataset, runs in datasets.items():
        best, reason = choose(dataset, runs)
        chosen.append((dataset, best, reason))
        source = os.path.join(args.runs, dataset, f"K{best['K']}", f"seed{best['seed']}")
        target = os.path.join(args.results, dataset, "best")
        if os.path.lexists(target):
            shutil.rmtree(target)
        shutil.copytree(source, target)

    with open(args.out, "w", encoding="utf-8") as out:
        out.write("dataset\tK\tseed\tlog_pmo\treason\n")
        for dataset, best, reason in chosen:
            out.write(f"{dataset}\t{best['K']}\t{best['seed']}\t{best['log_pmo']}\t{reason}\n")


if __name__ == "__main__":
    main()
