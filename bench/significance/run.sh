#!/usr/bin/env bash
# Significance on real sets with a known motif and on the same sets shuffled
# (keeping each sequence's two-letter words): for every set, mode and seed,
# the similarity of the reported motif most like the known one, its E-value
# and rank by E-value among the reported motifs, the motifs significant
# against the controls, and the seconds of the significance step.
#
#   bench/significance/run.sh BINARY [SET ...]
#
# Sets: gcn4 ino klf1_short crp0 and each with _shuffled (default: all).
# MODES (environment) overrides the option sets, separated by ';' ("-" is
# the default run); SEEDS the seeds (default "1 2 3").
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(gcn4 ino klf1_short crp0 gcn4_shuffled ino_shuffled
                                klf1_short_shuffled crp0_shuffled)
IFS=';' read -r -a modes <<< "${MODES:--;-s;--accurate;-s --accurate}"
read -r -a seeds <<< "${SEEDS:-1 2 3}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf "%-20s %-14s %4s %6s %-9s %-9s %4s %4s  %-8s %s\n" set options seed sim motif E rank \
    sig sig_s significant
for set in "${sets[@]}"; do
    case "${set%_shuffled}" in
        gcn4) known=TGASTCA ;;
        ino) known=TTCACATG ;;
        klf1_short) known=CCACACCCW ;;
        crp0) known=TGTGANNNNNNTCACA ;;
        *) echo "unknown set: $set" >&2; exit 1 ;;
    esac
    input="$root/bench/data/real/$set.fa"
    [ "$set" != crp0 ] || input="$root/tests/data/crp0.fa"
    for mode in "${modes[@]}"; do
        extra=()
        [ "$mode" = "-" ] || read -r -a extra <<< "$mode"
        for seed in "${seeds[@]}"; do
            out="$work/$set.$seed"
            rm -rf "$out"
            "$binary" -i "$input" "${extra[@]}" -S "$seed" --outdir "$out" >"$work/log" 2>&1 ||
                { echo "run failed: $set $mode seed $seed" >&2; cat "$work/log" >&2; exit 1; }
            read -r sim motif e rank count significant secs < <(python3 "$here/known_motif.py" "$out" "$known")
            printf "%-20s %-14s %4s %6s %-9s %-9s %4s %4s  %-8s %s\n" "$set" "$mode" "$seed" "$sim" \
                "$motif" "$e" "$rank" "$count" "$secs" "$significant"
        done
    done
done
