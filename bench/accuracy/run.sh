#!/usr/bin/env bash
# Accuracy against planted truth: runs the default model and --accurate on the
# sets of bench/data over fixed seeds and prints, per run and as the median
# over the seeds, sites found/known, sites reported, nSn, nPPV, nPC and the
# processor time of the run in seconds.
#
#   bench/accuracy/run.sh BINARY [SET ...]
#
# Sets: crp0 (-s -K 1 -w 20 -W 22, seeds 1-3), devgap (K = 3, seeds 1-3),
# ownplant (K = 2, seeds 1-3; made by make_planted.py), gcplant (the same
# in a GC-rich background, K = 2, seeds 1-3; make_planted.py --gc), devscale
# (K = 3, seed 1 only: a run takes minutes). Default: all five.
# MODES (environment) overrides the compared option sets, separated by ';'
# ("-" is the default run), e.g. MODES='-;--local-bg 50'. SEEDS (environment)
# overrides every set's seeds, e.g. SEEDS='1 2 3' for devscale.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(crp0 devgap ownplant gcplant devscale)
IFS=';' read -r -a modes <<< "${MODES:--;--accurate}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

printf "%-9s %-22s %5s %11s %9s %6s %6s %6s %8s\n" set options seed found reported nSn nPPV nPC cpu_s
for set in "${sets[@]}"; do
    case "$set" in
        crp0) input="$root/tests/data/crp0.fa"; base=(-s -K 1 -w 20 -W 22); truth=(--crp0 "$input"); seeds=(1 2 3) ;;
        devgap) input="$root/bench/data/devgap.fa"; base=(-K 3); truth=(--truth "$root/bench/data/devgap.truth.json"); seeds=(1 2 3) ;;
        ownplant) input="$root/bench/data/ownplant.fa"; base=(-K 2); truth=(--truth "$root/bench/data/ownplant.truth.json"); seeds=(1 2 3) ;;
        gcplant) input="$root/bench/data/gcplant.fa"; base=(-K 2); truth=(--truth "$root/bench/data/gcplant.truth.json"); seeds=(1 2 3) ;;
        devscale) input="$root/bench/data/devscale.fa"; base=(-K 3); truth=(--truth "$root/bench/data/devscale.truth.json"); seeds=(1) ;;
        *) echo "unknown set: $set" >&2; exit 1 ;;
    esac
    [ -z "${SEEDS:-}" ] || read -r -a seeds <<< "$SEEDS"
    for mode in "${modes[@]}"; do
        extra=()
        [ "$mode" = "-" ] || read -r -a extra <<< "$mode"
        rows="$work/rows"
        : > "$rows"
        for seed in "${seeds[@]}"; do
            out="$work/$set.$seed.txt"
            rm -f "$out" "${out}_modpr.txt"
            # processor seconds of the run (user + system): steadier than the
            # clock on a shared machine
            secs=$(python3 -c '
import resource, subprocess, sys
with open(sys.argv[1], "w") as log:
    rc = subprocess.call(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.1f" % (u.ru_utime + u.ru_stime) if rc == 0 else "failed")
' "$work/log" "$binary" -i "$input" "${base[@]}" "${extra[@]}" -S "$seed" -o "$out")
            [ "$secs" != failed ] || { echo "run failed: $set $mode seed $seed" >&2; cat "$work/log" >&2; exit 1; }
            read -r found known reported nsn nppv npc < <(python3 "$here/score_sites.py" "${truth[@]}" "$out")
            printf "%s %s %s %s %s %s %s\n" "$found" "$reported" "$nsn" "$nppv" "$npc" "$secs" "$known" >> "$rows"
            printf "%-9s %-22s %5s %5s/%-5s %9s %6s %6s %6s %8s\n" "$set" "$mode" "$seed" "$found" "$known" \
                "$reported" "$nsn" "$nppv" "$npc" "$secs"
        done
        col() { awk -v c="$1" '{print $c}' "$rows" | median; }
        printf "%-9s %-22s %5s %5s/%-5s %9s %6s %6s %6s %8s\n" "$set" "$mode" median "$(col 1)" \
            "$(col 7)" "$(col 2)" "$(col 3)" "$(col 4)" "$(col 5)" "$(col 6)"
    done
done
