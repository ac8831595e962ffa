#!/usr/bin/env python3
"""Reads a run's sites.tsv with python's csv module and its summary.json with
its json module, and holds them against sites.bed, modules.bed and the folder.

Usage: read_table_and_summary.py FOLDER

Prints "ok SITES SITES_IN_MODULES MODULES" or the faults, one per line.
"""

import csv
import json
import os
import sys

HEADER = ["motif_id", "sequence", "seq_start", "seq_end", "seq_strand", "chrom", "start", "end",
          "strand", "frequency", "letters", "module_id"]


def bed(folder, name):
    with open(os.path.join(folder, name)) as stream:
        return [line.rstrip("\n").split("\t") for line in stream]


def main():
    folder = sys.argv[1]
    faults = []
    sites, modules = bed(folder, "sites.bed"), bed(folder, "modules.bed")
    with open(os.path.join(folder, "summary.json"), encoding="utf-8") as stream:
        summary = json.load(stream)
    with open(os.path.join(folder, "sites.tsv"), newline="") as stream:
        reader = csv.DictReader(stream, delimiter="\t")
        rows = list(reader)
        if reader.fieldnames != HEADER:
            faults.append("header %s" % reader.fieldnames)

    if summary.get("formatVersion") != 2:
        faults.append("formatVersion %s" % summary.get("formatVersion"))
    if sorted(summary["files"]) != sorted(os.listdir(folder)):
        faults.append("files %s, folder %s" % (summary["files"], sorted(os.listdir(folder))))
    by_id = {m["id"]: m for m in summary["modules"]}
    if summary["moduleCount"] != len(modules) or sorted(by_id) != sorted(m[3] for m in modules):
        faults.append("modules %s, modules.bed %s" % (sorted(by_id), [m[3] for m in modules]))
    for m in modules:
        module = by_id.get(m[3], {})
        if [module.get("chrom"), module.get("chromStart"), module.get("chromEnd")] != \
                [m[0], int(m[1]), int(m[2])]:
            faults.append("module %s: %s" % (m, module))

    if len(rows) != len(sites):
        faults.append("%d rows, %d sites in sites.bed" % (len(rows), len(sites)))
    in_modules = 0
    for row, site in zip(rows, sites):
        if row["motif_id"] != site[3]:
            faults.append("motif %s, sites.bed %s" % (row["motif_id"], site))
        if row["chrom"] and [row["chrom"], row["start"], row["end"], row["strand"]] != \
                [site[0], site[1], site[2], site[5]]:
            faults.append("row %s, sites.bed %s" % (row, site))
        if not row["module_id"]:
            continue
        in_modules += 1
        module = by_id.get(row["module_id"], {})
        start = int(row["seq_start"])
        entry = {"motif": row["motif_id"], "start": start, "strand": row["seq_strand"]}
        if module.get("sequence") != row["sequence"] or \
                not module["start"] <= start < module["end"] or entry not in module["sites"]:
            faults.append("row %s, module %s" % (row, module))
    print("\n".join(faults) if faults else "ok %d %d %d" % (len(rows), in_modules, len(modules)))


main()
