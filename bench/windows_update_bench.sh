#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition's catalogue update under Wine against the Linux
# edition's: a catalogue of 2,000 stations, none of whose logos is present,
# served by nginx on 127.0.0.1, both launchers on the same Xvfb, each timed
# from outside by launch_timer from its start until the last logo is in its
# cache (inotify on the logo folder). Timed alternately; the medians and
# their ratio (Wine over Linux). A start of quelmor.exe that does nothing
# (--version) is timed too: what Wine's process start costs of the figure.
# With LINK_MS=n the catalogue is served through delay_proxy, n ms each way
# and a new connection's first bytes one round trip more (as
# first_start_bench.sh); STATIONS=n sets the stations (default 2,000).
# Usage: windows_update_bench.sh BUILD-FOLDER WINDOWS-BUILD-FOLDER
#   (RUNS=n sets the runs, default 9)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$BENCH_DIR/../build-bench}" && pwd)
windows_build=$(cd "${2:-$BENCH_DIR/../build-windows-x64}" && pwd)
runs=${RUNS:-9}
stations=${STATIONS:-2000}
link_ms=${LINK_MS:-}
PUBLISH=$build/bin/quelmor-publish
timer=$build/bench/launch_timer
source "$BENCH_DIR/lib.sh"

enter_scratch
trap 'stop_display; stop_proxy; stop_nginx; WINEPREFIX=$scratch/wine wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

"$build/bench/bench_logos" "$stations" "$scratch/logos"
start_nginx "$scratch/site" "$scratch/nginx"
base=http://127.0.0.1:$NGINX_PORT/catalogue
served="nginx on 127.0.0.1" link=""
if [ -n "$link_ms" ]; then
    start_proxy "$link_ms" --handshake
    base=http://127.0.0.1:$PROXY_PORT/catalogue
    served="nginx behind delay_proxy" link=", $((2 * link_ms)) ms round trip"
fi
publish_catalogue "$scratch/logos" "$stations" "$scratch/site/catalogue" "$base/"
install_launcher "$scratch/program"
mkdir -p "$scratch/wprogram"
cp "$windows_build/bin/quelmor.exe" "$scratch/wprogram/"
urls=$((stations + 2))

start_display x11
# A prefix of the run's own, made before anything is timed, and one
# wineserver for all the runs, as a Windows session has its services running.
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true
# The prefix's wineserver, by its environment: every Windows call that needs
# the kernel's objects (a socket's events, a file's creation and renaming) is
# a request to it, and its processor time per update says what they cost.
ticks=$(getconf CLK_TCK)
# "PID MS": the prefix's wineserver and its processor time so far, or "- 0".
server_time() {
    local pid
    for pid in $(pgrep -x 'wineserver(64)?'); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            awk -v p="$pid" -v t="$ticks" '{ printf "%s %.0f\n", p, ($14 + $15) * 1000 / t }' \
                "/proc/$pid/stat" 2>/dev/null && return
        fi
    done
    echo "- 0"
}

# run_update NAME PROGRAM-FOLDER COMMAND...: one update from nothing, its time
# appended to the array NAME_wall.
run_update() {
    local name=$1 folder=$2 mark line requests connections
    shift 2
    rm -rf "$scratch/work" "$folder/images" "$folder/quelmor.ctl"
    mkdir -p "$scratch/work" "$folder/images"
    cp "$scratch/site/catalogue/distribute.url" "$scratch/work/"
    mark=$(log_lines)
    line=$(cd "$scratch/work" &&
        "$timer" --files "$folder/images" "$stations" -- "$@" </dev/null 2>"$scratch/$name.log")
    read -r requests connections < <(logged_since "$mark")
    if [ "$requests" != "$urls" ]; then
        echo "windows_update_bench: $name did not fetch the catalogue: $line ($requests requests)" >&2
        exit 1
    fi
    eval "${name}_wall+=(\"$(field ms "$line")\")"
    eval "${name}_conn+=(\"$connections\")"
}
run_ours() {
    local before_pid before_ms after_pid after_ms
    read -r before_pid before_ms < <(server_time)
    run_update wine "$scratch/wprogram" wine "$scratch/wprogram/quelmor.exe"
    read -r after_pid after_ms < <(server_time)
    # A server that ended between runs: the one after served the whole run.
    [ "$before_pid" = "$after_pid" ] || before_ms=0
    server_cpu+=("$((after_ms - before_ms))")
}
run_theirs() { run_update linux "$scratch/program" "$scratch/program/quelmor"; }

# One of each first, untimed, so that both find the files in the page cache.
run_ours
run_theirs
wine_wall=() linux_wall=() wine_conn=() linux_conn=() server_cpu=()
for ((i = 0; i < runs; i++)); do
    run_round "$i"
done
starts=()
for ((i = 0; i < runs; i++)); do
    starts+=("$(wall_ms wine "$scratch/wprogram/quelmor.exe" --version)")
done
stop_display

ow=$(median "${wine_wall[@]}") tw=$(median "${linux_wall[@]}") sw=$(median "${starts[@]}")
ratio=$(awk -v o="$ow" -v t="$tw" 'BEGIN { printf "%.3f", o / t }')
printf '\nCatalogue update under Wine, %d URLs from %s%s (digest, control file,\n' "$urls" \
    "$served" "$link"
printf '%d logos), on Xvfb, from the process start to the last file, median of %d\n' "$stations" "$runs"
printf 'alternating runs each\n'
printf '  %-28s %12s\n' "Linux edition (X11)" "$(printf '%.1f ms' "$tw")"
printf '  %-28s %12s\n' "quelmor.exe under Wine 8" "$(printf '%.1f ms' "$ow")"
printf '  %-28s %12s\n' "ratio (Wine / Linux)" "$ratio"
printf '  %-28s %12s\n' "quelmor.exe --version" "$(printf '%.1f ms' "$sw")"
printf '  %-28s %12s\n' "wineserver processor time" "$(median "${server_cpu[@]}") ms"
printf '  connections: Linux %d, Wine %d (one per URL: HTTP/1.0 without keep-alive)\n' \
    "$(median "${linux_conn[@]}")" "$(median "${wine_conn[@]}")"
table_row "Catalogue update, $stations logos$link, Windows edition under Wine" "Linux edition" \
    "$(printf '%.1f ms' "$tw")" "$(printf '%.1f ms' "$ow")" "$ratio" "(measured)" "-"
