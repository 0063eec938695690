#!/usr/bin/env bash
# quelmor-digest against md5sum on the same 256 MiB file read from the page
# cache, timed alternately: the medians and their ratio (target: at most 1.1).
# Usage: digest_tool_bench.sh [PATH-TO-quelmor-digest]   (RUNS=n sets the runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build-bench/tools/quelmor-digest}
runs=${RUNS:-9}
size_mib=256

if [ ! -x "$tool" ]; then
    echo "digest_tool_bench: no quelmor-digest at $tool" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/data.bin
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$file"

# Both read from memory, so the digest and the reading loop are what is timed.
cat "$file" >/dev/null
if ! "$tool" "$file" | grep -Eq "^[0-9a-f]{32}  $file\$"; then
    echo "digest_tool_bench: quelmor-digest gave no digest line" >&2
    exit 1
fi
md5sum "$file" >/dev/null

# Microseconds of one run, output discarded.
elapsed() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

median() {
    printf '%s\n' "$@" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ours=()
theirs=()
for ((i = 0; i < runs; i++)); do
    # Who goes first changes every round, so neither gains from the other's wake.
    if ((i % 2)); then
        theirs+=("$(elapsed md5sum "$file")")
        ours+=("$(elapsed "$tool" "$file")")
    else
        ours+=("$(elapsed "$tool" "$file")")
        theirs+=("$(elapsed md5sum "$file")")
    fi
done

awk -v ours="$(median "${ours[@]}")" -v theirs="$(median "${theirs[@]}")" \
    -v runs="$runs" -v mib="$size_mib" 'BEGIN {
    bytes = mib * 1048576
    ratio = ours / theirs
    printf "\nquelmor-digest against md5sum, %d MiB from the page cache, median of %d runs each\n", mib, runs
    printf "  md5sum           %8.3f s  %7.1f MB/s\n", theirs / 1e6, bytes / theirs
    printf "  quelmor-digest   %8.3f s  %7.1f MB/s\n", ours / 1e6, bytes / ours
    printf "  time ratio       %8.3f    target <= 1.10  %s\n", ratio, ratio <= 1.1 ? "met" : "MISSED"
}'
