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

# The keys of summary.json this table reads: column -> the key's accepted
# spellings, the first one present counts.
SUMMARY_KEYS = {
    "log_pmo": ("logPMO",),
    "best_log_posterior": ("bestLogPosterior",),
    "module_count": ("moduleCount",),
}
MOTIFS_KEY = "motifs"
# Per motif: column suffix -> key spellings. "sites" may be a count or the
# list of sites.
MOTIF_KEYS = {
    "consensus": ("consensus",),
    "sites": ("sites",),
}

NA = "NA"


def cell(value):
    if value is None:
        return NA
    if isinstance(value, list):
        return str(len(value))
    return str(value)


def lookup(record, keys):
    """The value of the first of keys the record holds, or None."""
    for key in keys:
        if isinstance(record, dict) and key in record:
            return record[key]
    return None


def read_run(dataset, k, seed, folder, warn):
    path = os.path.join(folder, "summary.json")
    try:
        with open(path, encoding="utf-8") as stream:
            summary = json.load(stream)
    except (OSError, ValueError) as error:
        sys.exit(f"gather: cannot read {path}: {error}")
    row = {"dataset": dataset, "K": str(k), "seed": str(seed)}
    for column, keys in SUMMARY_KEYS.items():
        value = lookup(summary, keys)
        if value is None:
            warn(f"{path}: no value for '{keys[0]}'")
        row[column] = cell(value)
    motifs = summary.get(MOTIFS_KEY)
    if not isinstance(motifs, list):
        warn(f"{path}: no list '{MOTIFS_KEY}'")
        motifs = []
    for number, motif in enumerate(motifs, start=1):
        for suffix, keys in MOTIF_KEYS.items():
            value = lookup(motif, keys)
            if value is None:
                warn(f"{path}: motif {number} has no '{keys[0]}'")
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
