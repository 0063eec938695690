#!/usr/bin/env bash
# Starts with everything current, on X11 (Xvfb) and Wayland (headless Weston):
# the local control file matches the digest text and every logo is in the
# cache, so the one transfer is the digest text. The launcher itself is timed
# from outside by launch_timer, from its start until its window shows the
# catalogue's caption, which comes with the finished grid; catalogues of 500
# and 5,000 stations and an empty one (a control file without stations),
# served by nginx on 127.0.0.1 and started in turn, one process per start:
#  - start: what each station adds to the time until the grid is shown
#    (target: at most 0.05 ms per station);
#  - memory (X11): the peak resident memory of the 5,000-station start against
#    the empty one, per station, beside the logo files' size. Each logo keeps
#    its file's bytes and one widget; pixels are decoded only for the logos
#    painted, and only the part a cell shows. Target: at most twice the mean
#    logo file (a decoded 192 by 64 logo alone would be 48 KiB).
# Usage: start_bench.sh BUILD-FOLDER   (RUNS=n sets the runs, default 7)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$BENCH_DIR/../build-bench}" && pwd)
runs=${RUNS:-7}
sizes=(0 500 5000)
PUBLISH=$build/bin/quelmor-publish
timer=$build/bench/launch_timer
source "$BENCH_DIR/lib.sh"

enter_scratch

"$build/bench/bench_logos" "${sizes[-1]}" "$scratch/logos"
start_nginx "$scratch/site" "$scratch/nginx"
for n in "${sizes[@]}"; do
    site=$scratch/site/c$n
    publish_catalogue "$scratch/logos" "$n" "$site" "http://127.0.0.1:$NGINX_PORT/c$n/"
    # The state a previous start left: control file current, logos present.
    mkdir -p "$scratch/work$n"
    cp "$site/distribute.url" "$site/quelmor.ctl" "$scratch/work$n/"
    install_launcher "$scratch/program$n"
    cp -r "$site/images" "$scratch/program$n/"
done

declare -A start hwm
run_start() {
    local n=$1 mark line requests connections
    title_watch "Bench $n"
    mark=$(log_lines)
    line=$(cd "$scratch/work$n" &&
        "$timer" "${WATCH[@]}" -- "$scratch/program$n/quelmor" </dev/null 2>"$scratch/launcher.log")
    read -r requests connections < <(logged_since "$mark")
    if [ "$requests" != 1 ]; then
        echo "start_bench: the start with $n stations went wrong: $line ($requests requests)" >&2
        exit 1
    fi
    start[$n]+=" $(field ms "$line")"
    hwm[$n]+=" $(field hwm_kb "$line")"
}

big=${sizes[-1]}
for platform in x11 wayland; do
    start_display "$platform" log
    # One round untimed, so that every file is in the page cache.
    for n in "${sizes[@]}"; do
        run_start "$n"
    done
    start=() hwm=()
    for ((i = 0; i < runs; i++)); do
        # The order turns every round, so that no size always follows the same one.
        for ((k = 0; k < ${#sizes[@]}; k++)); do
            run_start "${sizes[(i + k) % ${#sizes[@]}]}"
        done
    done
    stop_display

    printf '\nStart with everything current on %s (one transfer, logos present), median of %d runs\n' \
        "$platform" "$runs"
    printf '  %-9s %12s %14s %16s\n' stations "start ms" "minus empty" "per station"
    # shellcheck disable=SC2086 # the lists are words
    empty=$(median ${start[0]})
    printf '  %-9s %12.1f\n' empty "$empty"
    for n in "${sizes[@]:1}"; do
        # shellcheck disable=SC2086
        s=$(median ${start[$n]})
        read -r per met < <(awk -v s="$s" -v e="$empty" -v n="$n" \
            'BEGIN { p = (s - e) / n; printf "%.4f %s\n", p, (p <= 0.05) ? "met" : "MISSED" }')
        printf '  %-9s %12.1f %11.1f ms %13.4f ms  target <= 0.05 ms: %s\n' "$n" "$s" \
            "$(awk -v s="$s" -v e="$empty" 'BEGIN { print s - e }')" "$per" "$met"
        table_row "Start, everything current, $n stations, $platform" "empty catalogue" \
            "$(printf '%.1f ms' "$empty")" "$(printf '%.1f ms' "$s")" \
            "$(printf '%.3f ms/station' "$per")" "<= 0.05 ms/station" "$met"
    done
    [ "$platform" = x11 ] || continue

    # shellcheck disable=SC2086
    empty_kb=$(median ${hwm[0]}) big_kb=$(median ${hwm[$big]})
    logo_bytes=$(find "$scratch/site/c$big/images" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
    read -r per_kib file_kib ratio < <(awk -v e="$empty_kb" -v b="$big_kb" -v n="$big" \
        -v bytes="$logo_bytes" 'BEGIN {
        per = (b - e) / n; file = bytes / n / 1024; printf "%.2f %.2f %.2f\n", per, file, per / file }')
    met=$(awk -v r="$ratio" 'BEGIN { print (r <= 2) ? "met" : "MISSED" }')
    printf '  Peak resident memory at the shown grid: empty %.1f MiB, %d stations %.1f MiB:\n' \
        "$(awk -v k="$empty_kb" 'BEGIN { print k / 1024 }')" "$big" \
        "$(awk -v k="$big_kb" 'BEGIN { print k / 1024 }')"
    printf '  %.2f KiB per station; logo files %.2f KiB each on average; ratio %.2f, target <= 2: %s\n' \
        "$per_kib" "$file_kib" "$ratio" "$met"
    table_row "Memory, $big stations, x11" "empty catalogue" \
        "$(awk -v k="$empty_kb" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
        "$(awk -v k="$big_kb" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
        "$(printf '%.2f KiB/station = %.2f x logo file' "$per_kib" "$ratio")" "<= 2 x logo file" "$met"
done
