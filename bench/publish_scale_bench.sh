#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quelmor-publish on catalogues of 2,000, 20,000 and 200,000 stations, each
# station with a logo of its own: its peak resident memory (target: at most
# 64 MiB at every size) and its time, both measured from outside by
# peak_memory (wait4's ru_maxrss and rusage, the clock around the run). The
# time's result is the time per station over that of 2,000 stations, which
# stays near 1 when the time grows in proportion to the stations (target: at
# most 1.25). Each run publishes into an empty folder.
#
# The logos are the distinct ones of bench_logos, one file a station, some
# 7 KB each, as a real catalogue has: a publish then checks, copies and
# writes 200,000 logos, and holds something for each. A few logos shared by
# all the stations would measure only the lines, not the logos. They are
# drawn once (some 1.4 GB, two to three minutes) and kept in the build
# folder, where the start benchmarks take their first 50,000.
# Usage: publish_scale_bench.sh [BUILD-FOLDER]   (RUNS=n sets the runs at each size)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$BENCH_DIR/.." && pwd)
source "$BENCH_DIR/lib.sh"
build=${1:-$root/build-bench}
runs=${RUNS:-3}
sizes=(2000 20000 200000)
publish=$build/bin/quelmor-publish
peak=$build/bench/peak_memory

cached_logos "${sizes[-1]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 200000 -> 200,000
grouped() {
    sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"
}

# One run into an empty folder: "PEAK_KIB WALL_MS CPU_MS"; the run must succeed.
measure() {
    local line
    rm -rf "$work/site"
    line=$("$peak" "$publish" -q "$1" "$work/site" 2>&1 >/dev/null | grep '^peak_memory: ') || true
    if [[ $line != *" status=0" ]]; then
        echo "publish_scale_bench: publishing $1 failed: $line" >&2
        exit 1
    fi
    local figures
    figures=$(field peak_kib "$line")\ $(field wall_ms "$line")\ $(field cpu_ms "$line")
    if [[ ! $figures =~ ^[0-9]+\ [0-9.]+\ [0-9.]+$ ]]; then
        echo "publish_scale_bench: no figures from peak_memory: $line" >&2
        exit 1
    fi
    echo "$figures"
}

declare -A peak_mib wall_ms wall_s cpu_s
for count in "${sizes[@]}"; do
    # Beside the logos, which a stations file names relative to its folder.
    stations=$LOGOS/stations-$count.txt
    head -n "$count" "$LOGOS/stations.txt" >"$stations"
    peaks=() walls=() cpus=()
    for ((i = 0; i < runs; i++)); do
        figures=$(measure "$stations")
        read -r kib wall cpu <<<"$figures"
        peaks+=("$kib") walls+=("$wall") cpus+=("$cpu")
    done
    peak_mib[$count]=$(awk -v k="$(median "${peaks[@]}")" 'BEGIN { printf "%.1f", k / 1024 }')
    wall_ms[$count]=$(median "${walls[@]}")
    wall_s[$count]=$(awk -v m="${wall_ms[$count]}" 'BEGIN { printf "%.2f", m / 1000 }')
    cpu_s[$count]=$(awk -v m="$(median "${cpus[@]}")" 'BEGIN { printf "%.2f", m / 1000 }')
done
rm -rf "$work/site"

base=${sizes[0]}
printf '\nquelmor-publish, one logo of its own per station, into an empty folder, median of %d runs each\n' "$runs"
printf '  %-10s %12s %10s %14s %14s\n' stations "peak memory" "wall time" "processor time" "per station"
for count in "${sizes[@]}"; do
    printf '  %-10s %8s MiB %8s s %12s s %11.1f us\n' "$count" "${peak_mib[$count]}" \
        "${wall_s[$count]}" "${cpu_s[$count]}" \
        "$(awk -v t="${wall_s[$count]}" -v n="$count" 'BEGIN { print t * 1e6 / n }')"
done
for count in "${sizes[@]}"; do
    label=$(grouped "$count")
    met=$(awk -v m="${peak_mib[$count]}" 'BEGIN { print (m <= 64) ? "met" : "MISSED" }')
    table_row "quelmor-publish peak memory, $label stations" - - "${peak_mib[$count]} MiB" \
        "${peak_mib[$count]} MiB" "<= 64 MiB" "$met"
    if ((count != base)); then
        read -r reference ratio met < <(awk -v b="${wall_ms[$base]}" -v t="${wall_ms[$count]}" \
            -v f="$((count / base))" 'BEGIN { r = b * f / 1000; q = t / (b * f)
            printf "%.2f %.3f %s\n", r, q, (q <= 1.25) ? "met" : "MISSED" }')
        table_row "quelmor-publish time, $label stations" "$(grouped "$base") stations, scaled" \
            "$reference s" "${wall_s[$count]} s" "$ratio" "<= 1.25" "$met"
        printf '  time per station at %s over that at %s: %s (processor time: %s)  target: <= 1.25: %s\n' \
            "$count" "$base" "$ratio" \
            "$(awk -v b="${cpu_s[$base]}" -v t="${cpu_s[$count]}" -v f="$((count / base))" \
                'BEGIN { printf "%.3f", t / (b * f) }')" "$met"
    fi
done
