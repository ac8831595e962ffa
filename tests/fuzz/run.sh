#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR (default build-fuzz) for FUZZ_SECONDS
# (default 50) each, starting from its seed corpus in tests/fuzz/corpus/<target>/.
# New inputs go to a scratch folder, never into the repository. Any finding
# (crash, sanitizer report, leak, timeout, broken rule) fails the script; its
# input is kept in BUILD_DIR/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-50}
corpus=tests/fuzz/corpus
findings="$build/findings"
mkdir -p "$findings"
scratch=$(mktemp -d /tmp/tessalune-fuzz-corpus-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failed=0
for dir in "$corpus"/*/; do
    target=$(basename "$dir")
    binary="$build/fuzz_$target"
    if [ ! -x "$binary" ]; then
        echo "fuzz: $binary is missing (run make fuzz)" >&2
        exit 1
    fi
    mkdir -p "$scratch/$target"
    maxLen=65536
    [ "$target" = run ] && maxLen=4096  # whole runs: small files keep them quick
    echo "fuzz: $target for ${seconds}s"
    if ! "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=$maxLen \
        -close_fd_mask=1 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$scratch/$target" "$dir" >"$build/fuzz-$target.log" 2>&1; then
        echo "fuzz: $target FOUND A FAULT; log: $build/fuzz-$target.log" >&2
        grep -m 20 -E 'ERROR|runtime error|broken rule|SUMMARY|Test unit written' \
            "$build/fuzz-$target.log" >&2 || true
        failed=1
    else
        grep -E 'stat::number_of_executed_units' "$build/fuzz-$target.log" || true
    fi
done
exit $failed
