#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first start over a slow link, against curl: a catalogue of 300 stations,
# none of whose logos is present and no control file, served by nginx behind
# delay_proxy, which delays every piece of data by 10 ms each way: a link with
# a 20 ms round trip, where a start that waits on one transfer after another
# pays the round trip for each. Ours is the launcher on Qt's offscreen
# platform, timed from outside by launch_timer from its start until the last
# logo is in its cache; theirs is one curl process fetching the same 302 URLs
# one after another with HTTP/1.0 through the same proxy, each into a file of
# its own. Timed alternately; the medians and their ratio (target: at most
# 1.05, as fast as the reference but for noise).
# Usage: first_start_bench.sh BUILD-FOLDER   (RUNS=n sets the runs, default 5)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$BENCH_DIR/../build-bench}" && pwd)
runs=${RUNS:-5}
stations=300
delay_ms=10 # each way
PUBLISH=$build/bin/quelmor-publish
timer=$build/bench/launch_timer
source "$BENCH_DIR/lib.sh"

enter_scratch

cached_logos "$stations"
start_nginx "$scratch/site" "$scratch/nginx"
start_proxy "$delay_ms"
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

ours_wall=() theirs_wall=() ours_conn=() theirs_conn=()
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
run_theirs() {
    rm -rf "$curl_dir"
    mkdir -p "$curl_dir"
    local mark ms requests connections
    mark=$(log_lines)
    ms=$(wall_ms curl -0 -s -S --config "$scratch/curl.config")
    read -r requests connections < <(logged_since "$mark")
    if [ "$(find "$curl_dir" -type f | wc -l)" != "$urls" ] || [ "$requests" != "$urls" ]; then
        echo "first_start_bench: curl did not fetch the catalogue ($requests requests)" >&2
        exit 1
    fi
    theirs_wall+=("$ms") theirs_conn+=("$connections")
}

export QT_QPA_PLATFORM=offscreen
# One of each first, untimed, so that both find the files in the page cache.
run_ours
run_theirs
ours_wall=() theirs_wall=() ours_conn=() theirs_conn=()
for ((i = 0; i < runs; i++)); do
    run_round "$i"
done

ow=$(median "${ours_wall[@]}") tw=$(median "${theirs_wall[@]}")
read -r ratio met < <(awk -v o="$ow" -v t="$tw" \
    'BEGIN { r = o / t; printf "%.3f %s\n", r, (r <= 1.05) ? "met" : "MISSED" }')
printf '\nFirst start over a link of %d ms round trip, %d URLs from nginx behind delay_proxy\n' \
    $((2 * delay_ms)) "$urls"
printf '(digest, control file, %d logos), offscreen, from the process start to the last file,\n' \
    "$stations"
printf 'median of %d alternating runs each\n' "$runs"
printf '  %12s %12s %8s\n' "curl ms" "ours ms" ratio
printf '  %12.1f %12.1f %8s  target <= 1.05: %s (connections: curl %d, ours %d)\n' "$tw" "$ow" \
    "$ratio" "$met" "$(median "${theirs_conn[@]}")" "$(median "${ours_conn[@]}")"
table_row "First start, $stations logos, $((2 * delay_ms)) ms round trip, offscreen" \
    "curl -0" "$(printf '%.1f ms' "$tw")" "$(printf '%.1f ms' "$ow")" "$ratio" "<= 1.05" "$met"
