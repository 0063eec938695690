#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first start over a distant link, against curl: a catalogue of 300
# stations, none of whose logos is present and no control file, served by
# nginx behind delay_proxy, which delays every piece of data by 20 ms each way
# and a new connection's first bytes by one round trip more (TCP's
# handshake): a link with a 40 ms round trip, where each logo costs a
# connection and a request, two round trips. Ours is the launcher on Qt's
# offscreen platform, timed from outside by launch_timer from its start until
# the last logo is in its cache. The references fetch the same 302 URLs with
# HTTP/1.0 through the same proxy, each into a file of its own: one curl
# process one URL after another, and one with --parallel --parallel-max 6, as
# many connections at once as the launcher opens. Timed in turns; the medians
# and the ratios (targets: at most 1.2 of parallel curl, at most 0.25 of
# sequential curl).
# Usage: first_start_bench.sh BUILD-FOLDER   (RUNS=n sets the runs, default 5)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$BENCH_DIR/../build-bench}" && pwd)
runs=${RUNS:-5}
stations=300
delay_ms=20 # each way
PUBLISH=$build/bin/quelmor-publish
timer=$build/bench/launch_timer
source "$BENCH_DIR/lib.sh"

enter_scratch

cached_logos "$stations"
start_nginx "$scratch/site" "$scratch/nginx"
start_proxy "$delay_ms" --handshake
base=http://127.0.0.1:$PROXY_PORT/catalogue
publish_catalogue "$LOGOS" "$stations" "$scratch/site/catalogue" "$base/"
install_launcher "$scratch/program"

# curl's list: the digest text, the control file, then each logo in the
# control file's order, as the update asks for them.
curl_dir=$scratch/curl
{
    printf 'url = "%s"\noutput = "%s"\n' "$base/quelmor.dig" "$curl_dir/quelmor.dig"
    printf 'url = "%s"\noutput = "%s"\n' "$base/quelmor.ctl" "$curl_dir/quelmor.ctl"
    awk 'NR % 2 == 0 { print $1 }' "$scratch/site/catalogue/quelmor.ctl" | while read -r digest; do
        printf 'url = "%s"\noutput = "%s"\n' "$base/images/$digest.jpg" "$curl_dir/$digest.jpg"
    done
} >"$scratch/curl.config"
urls=$((stations + 2))

ours_wall=() seq_wall=() par_wall=() ours_conn=() seq_conn=() par_conn=()
run_ours() {
    rm -rf "$scratch/work" "$scratch/program/images" "$scratch/program/quelmor.ctl"
    mkdir -p "$scratch/work" "$scratch/program/images"
    cp "$scratch/site/catalogue/distribute.url" "$scratch/work/"
    local mark line requests connections
    mark=$(log_lines)
    line=$(cd "$scratch/work" &&
        "$timer" --files "$scratch/program/images" "$stations" -- "$scratch/program/quelmor" \
            </dev/null 2>"$scratch/launcher.log")
    read -r requests connections < <(logged_since "$mark")
    if [ "$requests" != "$urls" ]; then
        echo "first_start_bench: the start did not fetch the catalogue: $line ($requests requests)" >&2
        exit 1
    fi
    ours_wall+=("$(field ms "$line")") ours_conn+=("$connections")
}
# curl with the options given; the figures go to the arrays named $1 and $2.
run_curl() {
    local -n wall=$1 conn=$2
    shift 2
    rm -rf "$curl_dir"
    mkdir -p "$curl_dir"
    local mark ms requests connections
    mark=$(log_lines)
    ms=$(wall_ms curl -0 -s -S "$@" --config "$scratch/curl.config")
    read -r requests connections < <(logged_since "$mark")
    if [ "$(find "$curl_dir" -type f | wc -l)" != "$urls" ] || [ "$requests" != "$urls" ]; then
        echo "first_start_bench: curl $* did not fetch the catalogue ($requests requests)" >&2
        exit 1
    fi
    wall+=("$ms") conn+=("$connections")
}
run_sequential() { run_curl seq_wall seq_conn; }
run_parallel() { run_curl par_wall par_conn --parallel --parallel-max 6; }

export QT_QPA_PLATFORM=offscreen
# One of each first, untimed, so that all find the files in the page cache.
run_ours
run_sequential
run_parallel
ours_wall=() seq_wall=() par_wall=() ours_conn=() seq_conn=() par_conn=()
# Who goes first turns every round, so that none gains from another's wake.
order=(run_ours run_parallel run_sequential)
for ((i = 0; i < runs; i++)); do
    for ((j = 0; j < 3; j++)); do
        "${order[$(((i + j) % 3))]}"
    done
done

ow=$(median "${ours_wall[@]}") sw=$(median "${seq_wall[@]}") pw=$(median "${par_wall[@]}")
read -r par_ratio par_met < <(awk -v o="$ow" -v t="$pw" \
    'BEGIN { r = o / t; printf "%.3f %s\n", r, (r <= 1.2) ? "met" : "MISSED" }')
read -r seq_ratio seq_met < <(awk -v o="$ow" -v t="$sw" \
    'BEGIN { r = o / t; printf "%.3f %s\n", r, (r <= 0.25) ? "met" : "MISSED" }')
printf '\nFirst start over a link of %d ms round trip (a new connection one more), %d URLs\n' \
    $((2 * delay_ms)) "$urls"
printf 'from nginx behind delay_proxy (digest, control file, %d logos), offscreen, from the\n' \
    "$stations"
printf 'process start to the last file, median of %d runs each in turns\n' "$runs"
printf '  %-34s %10s %8s %8s %12s\n' reference "ref ms" "ours ms" ratio connections
printf '  %-34s %10.1f %8.1f %8s %5d / %-5d target <= 1.2: %s\n' \
    "curl -0 --parallel --parallel-max 6" "$pw" "$ow" "$par_ratio" \
    "$(median "${par_conn[@]}")" "$(median "${ours_conn[@]}")" "$par_met"
printf '  %-34s %10.1f %8.1f %8s %5d / %-5d target <= 0.25: %s\n' \
    "curl -0" "$sw" "$ow" "$seq_ratio" \
    "$(median "${seq_conn[@]}")" "$(median "${ours_conn[@]}")" "$seq_met"
table_row "first start, $stations logos, $((2 * delay_ms)) ms round trip, offscreen" \
    "curl -0 --parallel --parallel-max 6" "$(printf '%.1f ms' "$pw")" \
    "$(printf '%.1f ms' "$ow")" "$par_ratio" "<= 1.20" "$par_met"
table_row "first start, $stations logos, $((2 * delay_ms)) ms round trip, offscreen" \
    "curl -0" "$(printf '%.1f ms' "$sw")" "$(printf '%.1f ms' "$ow")" "$seq_ratio" "<= 0.25" \
    "$seq_met"
