#!/usr/bin/env bash
# The whole catalogue update against curl: a catalogue of 500 stations, none of
# whose logos is present, served by nginx on 127.0.0.1. The launcher's update
# (launcher_bench, the window's update: digest, control file, 500 logos)
# and one curl process fetching the same 502 URLs one after another with
# HTTP/1.0, each writing every file into a fresh folder, timed alternately:
# the medians and their ratio (target: at most 1.15). A third contender, the
# same update with the status label hidden, shows what painting the status
# texts costs; it is no reference and sets no target.
# Usage: update_bench.sh BUILD-FOLDER   (RUNS=n sets the runs, default 15)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=${1:-$BENCH_DIR/../build-bench}
runs=${RUNS:-15}
stations=500
PUBLISH=$build/bin/quelmor-publish
launcher=$build/bench/launcher_bench
source "$BENCH_DIR/lib.sh"

enter_scratch

"$build/bench/bench_logos" "$stations" "$scratch/logos"
start_nginx "$scratch/site" "$scratch/nginx"
base=http://127.0.0.1:$NGINX_PORT/catalogue
publish_catalogue "$scratch/logos" "$stations" "$scratch/site/catalogue" "$base/"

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

ours_wall=() ours_cpu=() theirs_wall=() theirs_cpu=() ours_conn=() theirs_conn=()
hidden_wall=() hidden_cpu=()
# Runs the update; with --status-hidden its figures go to the diagnostic lists.
run_ours() {
    rm -rf "$scratch/work" "$scratch/program"
    mkdir -p "$scratch/work" "$scratch/program"
    cp "$scratch/site/catalogue/distribute.url" "$scratch/work/"
    local mark line requests connections
    mark=$(log_lines)
    line=$(timeout 300 "$launcher" "$@" "$scratch/work" "$scratch/program")
    read -r requests connections < <(logged_since "$mark")
    if [ "$(field logos "$line")" != "$stations" ] || [ "$requests" != "$urls" ]; then
        echo "update_bench: the update did not fetch the catalogue: $line ($requests requests)" >&2
        exit 1
    fi
    if [ $# -gt 0 ]; then
        hidden_wall+=("$(field update_ms "$line")") hidden_cpu+=("$(field update_cpu_ms "$line")")
        return
    fi
    ours_wall+=("$(field update_ms "$line")") ours_cpu+=("$(field update_cpu_ms "$line")")
    ours_conn+=("$connections")
}
run_theirs() {
    rm -rf "$curl_dir"
    mkdir -p "$curl_dir"
    local mark times requests connections TIMEFORMAT='%3R %3U %3S'
    mark=$(log_lines)
    times=$({ time curl -0 -s -S --config "$scratch/curl.config" >/dev/null; } 2>&1)
    read -r requests connections < <(logged_since "$mark")
    if [ "$(find "$curl_dir" -type f | wc -l)" != "$urls" ] || [ "$requests" != "$urls" ]; then
        echo "update_bench: curl did not fetch the catalogue: $times ($requests requests)" >&2
        exit 1
    fi
    read -r wall cpu < <(awk '{ printf "%.3f %.3f\n", $1 * 1000, ($2 + $3) * 1000 }' <<<"$times")
    theirs_wall+=("$wall") theirs_cpu+=("$cpu") theirs_conn+=("$connections")
}

# One of each first, untimed, so that both find the files in the page cache.
run_ours
run_theirs
ours_wall=() ours_cpu=() theirs_wall=() theirs_cpu=() ours_conn=() theirs_conn=()
for ((i = 0; i < runs; i++)); do
    run_round "$i"
    run_ours --status-hidden
done

ow=$(median "${ours_wall[@]}") oc=$(median "${ours_cpu[@]}")
tw=$(median "${theirs_wall[@]}") tc=$(median "${theirs_cpu[@]}")
hw=$(median "${hidden_wall[@]}") hc=$(median "${hidden_cpu[@]}")
awk -v ow="$ow" -v oc="$oc" -v tw="$tw" -v tc="$tc" -v runs="$runs" -v urls="$urls" \
    -v hw="$hw" -v hc="$hc" \
    -v oconn="$(median "${ours_conn[@]}")" -v tconn="$(median "${theirs_conn[@]}")" 'BEGIN {
    printf "\nCatalogue update, %d URLs from nginx on 127.0.0.1 (digest, control file, %d logos), median of %d runs each\n", urls, urls - 2, runs
    printf "  %-28s %10s %10s %12s\n", "", "wall ms", "CPU ms", "connections"
    printf "  %-28s %10.1f %10.1f %12d\n", "curl -0, one process", tw, tc, tconn
    printf "  %-28s %10.1f %10.1f %12d\n", "launcher update", ow, oc, oconn
    printf "  %-28s %10.3f %10.3f   target <= 1.15 (wall): %s\n", "time ratio", ow / tw, oc / tc,
        (ow / tw <= 1.15) ? "met" : "MISSED"
    printf "  %-28s %10.1f %10.1f   ratio %.3f (diagnostic: the status texts set but not painted)\n",
        "update, status label hidden", hw, hc, hw / tw
    printf "  Both send HTTP/1.0 GETs without Connection: keep-alive, so nginx answers each with\n"
    printf "  Connection: close: one connection per URL on both sides (counted in its access log).\n"
    printf "  Both write every file into a fresh folder on the same disk; curl'\''s time is its whole\n"
    printf "  process, ours the window'\''s update phase (with its status paints and digest checks).\n"
}'
table_row "Catalogue update ($urls URLs)" "curl -0" "$(printf '%.1f ms' "$tw")" \
    "$(printf '%.1f ms' "$ow")" "$(awk -v a="$ow" -v b="$tw" 'BEGIN { printf "%.2f", a / b }')" \
    "<= 1.15" "$(awk -v a="$ow" -v b="$tw" 'BEGIN { print (a / b <= 1.15) ? "met" : "MISSED" }')"
