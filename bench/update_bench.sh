#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole catalogue update against curl, on each display platform: a
# catalogue of 2,000 stations, none of whose logos is present, served by nginx
# on 127.0.0.1. Ours is the launcher itself, timed from outside by
# launch_timer from its start until the last logo is in its cache; theirs is
# one curl process fetching the same 2,002 URLs one after another with
# HTTP/1.0, each file into a fresh folder. Timed alternately; the medians and
# their ratio (targets: at most 0.9 on offscreen and X11, where the launcher
# fetches its logos over several connections at once, and 1.1 on Wayland).
# Usage: update_bench.sh BUILD-FOLDER   (RUNS=n sets the runs, default 9)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$BENCH_DIR/../build-bench}" && pwd)
runs=${RUNS:-9}
stations=2000
PUBLISH=$build/bin/quelmor-publish
timer=$build/bench/launch_timer
source "$BENCH_DIR/lib.sh"

enter_scratch

"$build/bench/bench_logos" "$stations" "$scratch/logos"
start_nginx "$scratch/site" "$scratch/nginx"
base=http://127.0.0.1:$NGINX_PORT/catalogue
publish_catalogue "$scratch/logos" "$stations" "$scratch/site/catalogue" "$base/"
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
        echo "update_bench: the update did not fetch the catalogue: $line ($requests requests)" >&2
        exit 1
    fi
    ours_wall+=("$(field ms "$line")") ours_conn+=("$connections")
}
run_theirs() {
    rm -rf "$curl_dir"
    mkdir -p "$curl_dir"
    local mark times requests connections TIMEFORMAT='%3R'
    mark=$(log_lines)
    times=$({ time curl -0 -s -S --config "$scratch/curl.config" >/dev/null; } 2>&1)
    read -r requests connections < <(logged_since "$mark")
    if [ "$(find "$curl_dir" -type f | wc -l)" != "$urls" ] || [ "$requests" != "$urls" ]; then
        echo "update_bench: curl did not fetch the catalogue: $times ($requests requests)" >&2
        exit 1
    fi
    theirs_wall+=("$(awk '{ printf "%.3f", $1 * 1000 }' <<<"$times")") theirs_conn+=("$connections")
}

printf '\nCatalogue update, %d URLs from nginx on 127.0.0.1 (digest, control file, %d logos),\n' \
    "$urls" "$stations"
printf 'from the process start to the last file, median of %d alternating runs each\n' "$runs"
printf '  %-10s %12s %12s %8s %8s  %s\n' platform "curl ms" "ours ms" ratio target ""
for platform in offscreen x11 wayland; do
    start_display "$platform"
    ours_wall=() theirs_wall=() ours_conn=() theirs_conn=()
    # One of each first, untimed, so that both find the files in the page cache.
    run_ours
    run_theirs
    ours_wall=() theirs_wall=() ours_conn=() theirs_conn=()
    for ((i = 0; i < runs; i++)); do
        run_round "$i"
    done
    stop_display
    ow=$(median "${ours_wall[@]}") tw=$(median "${theirs_wall[@]}")
    target=$([ "$platform" = wayland ] && echo 1.10 || echo 0.90)
    read -r ratio met < <(awk -v o="$ow" -v t="$tw" -v g="$target" \
        'BEGIN { r = o / t; printf "%.3f %s\n", r, (r <= g) ? "met" : "MISSED" }')
    printf '  %-10s %12.1f %12.1f %8s %8s  %s (connections: curl %d, ours %d)\n' "$platform" \
        "$tw" "$ow" "$ratio" "<= $target" "$met" "$(median "${theirs_conn[@]}")" \
        "$(median "${ours_conn[@]}")"
    table_row "Catalogue update, $stations logos, $platform" "curl -0" \
        "$(printf '%.1f ms' "$tw")" "$(printf '%.1f ms' "$ow")" "$ratio" "<= $target" "$met"
done
printf '  Both send HTTP/1.0 GETs without Connection: keep-alive, so nginx answers each with\n'
printf '  Connection: close: one connection per URL on both sides (counted in its access log).\n'
printf '  Both times include the process start; ours ends when the last logo is in the cache,\n'
printf '  seen by inotify from outside the launcher.\n'
