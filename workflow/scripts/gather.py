#!/usr/bin/env python3
"""Gathers the runs of the workflow into one table, results/summary.tsv.

Usage: gather.py --out TABLE --run DATASET K SEED FOLDER [--run ...]

One row per run: dataset, K, seed, log_pmo, best_log_posterior,
module_count, then motifN_consensus and motifN_sites for N = 1 to the
largest K. Values come from FOLDER/summary.json; the keys read are listed in
SUMMARY_KEYS and MOTIF_KEYS below and nowhere else. A key a summary lacks (or
holds as null) gives NA and a warning on standard error; a missing or
unreadable summary.json is an error naming the file.
"""

import argparse
import json
import os
import sys

# The keys of summary.json this table reads: column -> key.
SUMMARY_KEYS = {
    "log_pmo": "log_pmo",
    "best_log_posterior": "best_log_posterior",
    "module_count": "module_count",
}
MOTIFS_KEY = "motifs"
# Per motif: column suffix -> key. "sites" may be a count or the list of sites.
MOTIF_KEYS = {
    "consensus": "consensus",
    "sites": "sites",
}

NA = "NA"


def cell(value):
    if value is None:
        return NA
    if isinstance(value, list):
        return str(len(value))
    return str(value)


def read_run(dataset, k, seed, folder, warn):
    path = os.path.join(folder, "summary.json")
    try:
        with open(path, encoding="utf-8") as stream:
            summary = json.load(stream)
    except (OSError, ValueError) as error:
        sys.exit(f"gather: cannot read {path}: {error}")
    row = {"dataset": dataset, "K": str(k), "seed": str(seed)}
    for column, key in SUMMARY_KEYS.items():
        if summary.get(key) is None:
            warn(f"{path}: no value for '{key}'")
        row[column] = cell(summary.get(key))
    motifs = summary.get(MOTIFS_KEY)
    if not isinstance(motifs, list):
        warn(f"{path}: no list '{MOTIFS_KEY}'")
        motifs = []
    for number, motif in enumerate(motifs, start=1):
        for suffix, key in MOTIF_KEYS.items():
            value = motif.get(key) if isinstance(motif, dict) else None
            if value is None:
                warn(f"{path}: motif {number} has no '{key}'")
            row[f"motif{number}_{suffix}"] = cell(value)
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--run", nargs=4, action="append", required=True,
                        metavar=("DATASET", "K", "SEED", "FOLDER"))
    args = parser.parse_args()

    def warn(message):
        print(f"gather: warning: {message}", file=sys.stderr)

    rows = [read_run(d, int(k), int(s), folder, warn) for d, k, s, folder in args.run]
    largest_k = max(int(k) for _, k, _, _ in args.run)
    columns = ["dataset", "K", "seed", *SUMMARY_KEYS]
    for number in range(1, largest_k + 1):
        columns += [f"motif{number}_{suffix}" for suffix in MOTIF_KEYS]
    os.makedirs(os.path.dirname(args.out) or ".", exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as table:
        table.write("\t".join(columns) + "\n")
        for row in rows:
            table.write("\t".join(row.get(c, NA) for c in columns) + "\n")


if __name__ == "__main__":
    main()
