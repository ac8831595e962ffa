#!/usr/bin/env python3
"""Writes two_motifs.fa and two_motifs_truth.txt: a small data set with two
planted motifs, for the workflow's test and for choosing K.

16 sequences of 400 letters; 12 of them hold one module of 150 letters at a
random place with 2 or 3 non-overlapping sites, each of the two motifs at
least once, on either strand. Background letters are independent (A, T 29%;
C, G 21%). Motif columns give their consensus letter 85% and each other
letter 5%. Python's random with a fixed seed makes the files the same on
every run.

    python3 make_two_motifs.py   (in this folder)
"""

import random

SEED = 20261212
MOTIFS = {"M1": "TGACGTCATG", "M2": "CCAATCGGAA"}
COMPLEMENT = str.maketrans("ACGT", "TGCA")


def background(rng, n):
    return rng.choices("ACGT", weights=[29, 21, 21, 29], k=n)


def site(rng, consensus):
    letters = []
    for c in consensus:
        others = [b for b in "ACGT" if b != c]
        letters.append(c if rng.random() < 0.85 else rng.choice(others))
    return "".join(letters)


def main():
    rng = random.Random(SEED)
    fasta, truth = [], ["sequence\tmotif\tstart\tstrand\tletters"]
    for number in range(1, 17):
        name = f"pair{number:02d}"
        seq = background(rng, 400)
        if number <= 12:
            start = rng.randrange(0, 400 - 150)
            motifs = ["M1", "M2"] + ([rng.choice(["M1", "M2"])] if rng.random() < 0.5 else [])
            rng.shuffle(motifs)
            slots = sorted(rng.sample(range(0, 150 - 10, 12), len(motifs)))
            for motif, offset in zip(motifs, slots):
                letters = site(rng, MOTIFS[motif])
                strand = rng.choice("+-")
                written = letters if strand == "+" else letters.translate(COMPLEMENT)[::-1]
                pos = start + offset
                seq[pos:pos + 10] = list(written)
                truth.append(f"{name}\t{motif}\t{pos}\t{strand}\t{letters}")
        text = "".join(seq)
        fasta.append(f">{name}")
        fasta += [text[i:i + 80] for i in range(0, len(text), 80)]
    with open("two_motifs.fa", "w") as out:
        out.write("\n".join(fasta) + "\n")
    with open("two_motifs_truth.txt", "w") as out:
        out.write("\n".join(truth) + "\n")


if __name__ == "__main__":
    main()
