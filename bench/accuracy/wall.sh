#!/usr/bin/env bash
# Wall and processor time of --accurate against the default run, one after
# the other on the same input, seed and threads, ROUNDS times (default 2), so
# that a shared machine's load falls on both alike; prints each pair and its
# ratios.
#
#   bench/accuracy/wall.sh BINARY [SET [THREADS]]
#
# SET is a file name in bench/data without .fa (default devscale, K = 3,
# seed 1); THREADS defaults to 2.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
set="${2:-devscale}"
threads="${3:-2}"
input="$root/bench/data/$set.fa"
[ -f "$input" ] || { echo "no such set: $input" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# wall and processor seconds (user + system) of one run
timed() {
    python3 -c '
import resource, subprocess, sys, time
start = time.monotonic()
with open(sys.argv[1], "w") as log:
    rc = subprocess.call(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
wall = time.monotonic() - start
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.1f %.1f" % (wall, u.ru_utime + u.ru_stime) if rc == 0 else "failed")
' "$work/log" "$binary" -i "$input" -K 3 -S 1 --threads "$threads" "$@" -o "$work/out.txt"
    rm -f "$work/out.txt" "$work/out.txt_modpr.txt"
}

printf "%-9s %5s %9s %9s %9s %9s %6s %6s %5s\n" set round wall_def cpu_def wall_acc cpu_acc r_wall r_cpu load
for round in $(seq 1 "${ROUNDS:-2}"); do
    read -r wd cd < <(timed) || true
    [ "${wd:-failed}" != failed ] || { cat "$work/log" >&2; exit 1; }
    read -r wa ca < <(timed --accurate) || true
    [ "${wa:-failed}" != failed ] || { cat "$work/log" >&2; exit 1; }
    awk -v s="$set" -v r="$round" -v wd="$wd" -v cd="$cd" -v wa="$wa" -v ca="$ca" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
        'BEGIN { printf "%-9s %5s %9s %9s %9s %9s %6.2f %6.2f %5s\n", s, r, wd, cd, wa, ca, wa / wd, ca / cd, l }' 
done
