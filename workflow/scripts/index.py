#!/usr/bin/env python3
"""Writes results/index.html: one self-contained page (no scripts, no files
fetched) linking each data set's chosen report and showing the summary table.

Usage: index.py --summary results/summary.tsv --best results/best.tsv
                --out results/index.html
Links are relative to the page's folder: DATASET/best/report.html (or the
results file Output.txt when a run has no report), summary.tsv and best.tsv.
"""

import argparse
import csv
import html
import os

STYLE = """
body { font-family: sans-serif; margin: 2em; color: #222; }
table { border-collapse: collapse; margin: 1em 0; font-size: 0.9em; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: left; }
th { background: #eee; }
tr.chosen td { background: #e8f4e8; }
td.reason { max-width: 40em; }
code { font-family: monospace; }
"""


def read(path):
    with open(path, encoding="utf-8", newline="") as table:
        reader = csv.DictReader(table, delimiter="\t")
        return reader.fieldnames or [], list(reader)


def link(href, text):
    return f'<a href="{html.escape(href, quote=True)}">{html.escape(text)}</a>'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--summary", required=True)
    parser.add_argument("--best", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    folder = os.path.dirname(args.out) or "."
    columns, runs = read(args.summary)
    _, best = read(args.best)
    chosen = {(b["dataset"], b["K"], b["seed"]) for b in best}

    page = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
            "<title>Tessalune: chosen runs</title>", f"<style>{STYLE}</style>", "</head>",
            "<body>", "<h1>Tessalune: chosen runs</h1>",
            "<p>Per data set, the K with the highest median Log-PMO over its seeds, and within "
            "it the seed with the highest best log posterior.</p>",
            "<table>", "<tr><th>data set</th><th>K</th><th>seed</th><th>Log-PMO</th>"
            "<th>report</th><th>reason</th></tr>"]
    for b in best:
        run = os.path.join(b["dataset"], "best")
        report = os.path.join(run, "report.html")
        if not os.path.exists(os.path.join(folder, report)):
            report = os.path.join(run, "Output.txt")
        page.append("<tr>" + "".join(f"<td>{html.escape(b[c])}</td>"
                                     for c in ("dataset", "K", "seed", "log_pmo"))
                    + f"<td>{link(report, os.path.basename(report))}</td>"
                    + f'<td class="reason">{html.escape(b["reason"])}</td></tr>')
    page.append("</table>")

    page += ["<h2>All runs</h2>",
             f"<p>{link('summary.tsv', 'summary.tsv')} (this table) and "
             f"{link('best.tsv', 'best.tsv')} (the choices) as tab-separated text.</p>",
             "<table>", "<tr>" + "".join(f"<th>{html.escape(c)}</th>" for c in columns) + "</tr>"]
    for r in runs:
        mark = ' class="chosen"' if (r["dataset"], r["K"], r["seed"]) in chosen else ""
        page.append(f"<tr{mark}>" + "".join(f"<td>{html.escape(r.get(c) or '')}</td>"
                                            for c in columns) + "</tr>")
    page += ["</table>", "</body>", "</html>"]

    with open(args.out, "w", encoding="utf-8") as out:
        out.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
