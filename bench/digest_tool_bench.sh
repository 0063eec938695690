#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quelmor-digest against md5sum on the same 256 MiB file read from the page
# cache, timed alternately: the medians and their ratio (target: at most 1.1).
# Usage: digest_tool_bench.sh [PATH-TO-quelmor-digest]   (RUNS=n sets the runs)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$BENCH_DIR/.." && pwd)
source "$BENCH_DIR/lib.sh"
tool=${1:-$root/build-bench/bin/quelmor-digest}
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

# Seconds of one run, output discarded: "WALL CPU" (CPU = user + system), so
# that load from other work on the machine can be told apart.
measure() {
    local TIMEFORMAT='%3R %3U %3S' times
    times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

ours_wall=() ours_cpu=() theirs_wall=() theirs_cpu=()
run_ours() {
    read -r wall cpu < <(measure "$tool" "$file")
    ours_wall+=("$wall") ours_cpu+=("$cpu")
}
run_theirs() {
    read -r wall cpu < <(measure md5sum "$file")
    theirs_wall+=("$wall") theirs_cpu+=("$cpu")
}
for ((i = 0; i < runs; i++)); do
    run_round "$i"
done

awk -v ow="$(median "${ours_wall[@]}")" -v oc="$(median "${ours_cpu[@]}")" \
    -v tw="$(median "${theirs_wall[@]}")" -v tc="$(median "${theirs_cpu[@]}")" \
    -v runs="$runs" -v mib="$size_mib" 'BEGIN {
    mb = mib * 1048576 / 1e6
    printf "\nquelmor-digest against md5sum, %d MiB from the page cache, median of %d runs each\n", mib, runs
    printf "  %-16s %9s %9s %10s\n", "", "wall s", "CPU s", "MB/s wall"
    printf "  %-16s %9.3f %9.3f %10.1f\n", "md5sum", tw, tc, mb / tw
    printf "  %-16s %9.3f %9.3f %10.1f\n", "quelmor-digest", ow, oc, mb / ow
    printf "  %-16s %9.3f %9.3f   target <= 1.10: %s\n", "time ratio", ow / tw, oc / tc,
        (ow / tw <= 1.1 && oc / tc <= 1.1) ? "met" : "MISSED"
}'
