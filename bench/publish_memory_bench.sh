#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quelmor-publish's peak resident memory on 60 logos of about 15 MiB each,
# against md5sum reading the same files in the same run, alternately; both
# measured from outside by peak_memory (wait4's ru_maxrss) when they have
# ended. The result is the publisher's peak over the size of one logo: a
# publish holds one logo at a time (target: at most 64 MiB at the peak).
# Usage: publish_memory_bench.sh [BUILD-FOLDER]   (RUNS=n, LOGOS=n set the runs and logos)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$BENCH_DIR/.." && pwd)
source "$BENCH_DIR/lib.sh"
build=${1:-$root/build-bench}
runs=${RUNS:-3}
logos=${LOGOS:-60}
publish=$build/bin/quelmor-publish
peak=$build/bench/peak_memory

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One picture of noise under 60 names, each with a comment of its own, so
# that each logo has a digest of its own (some 900 MiB in all).
logo_bytes=$("$build/bench/bench_logos" --large "$logos" 15 "$work" 2>/dev/null)

# KiB at the peak of one run of the command; the run must succeed.
peak_kib() {
    local line
    line=$("$peak" "$@" 2>&1 >/dev/null | grep '^peak_memory: ') || true
    if [[ $line != *" status=0" ]]; then
        echo "publish_memory_bench: $1 failed: $line" >&2
        exit 1
    fi
    line=${line##*peak_kib=}
    echo "${line%% *}"
}

ours=() theirs=()
run_ours() {
    rm -rf "$work/site"
    ours+=("$(peak_kib "$publish" -q "$work/stations.txt" "$work/site")")
}
run_theirs() {
    theirs+=("$(peak_kib md5sum "$work"/logos/*.jpg)")
}
for ((i = 0; i < runs; i++)); do
    run_round "$i"
done

read -r logo_mib ref_mib our_mib ratio met < <(awk -v b="$logo_bytes" \
    -v t="$(median "${theirs[@]}")" -v o="$(median "${ours[@]}")" 'BEGIN {
    l = b / 1048576; m = o / 1024
    printf "%.1f %.1f %.1f %.2f %s\n", l, t / 1024, m, m / l, (m <= 64) ? "met" : "MISSED" }')
printf '\nquelmor-publish, %d logos of %.1f MiB (%d MiB in all), median of %d runs each\n' \
    "$logos" "$logo_mib" "$(awk -v l="$logo_mib" -v n="$logos" 'BEGIN { printf "%d", l * n }')" "$runs"
printf '  %-24s %8.1f MiB\n' "one logo" "$logo_mib" "md5sum, peak" "$ref_mib" \
    "quelmor-publish, peak" "$our_mib"
printf '  %-24s %8.2f   target: peak <= 64 MiB: %s\n' "peak / one logo" "$ratio" "$met"
table_row "quelmor-publish peak memory, $logos logos of $logo_mib MiB" "one logo's size" \
    "$logo_mib MiB" "$our_mib MiB" "$ratio" "<= 64 MiB" "$met"
