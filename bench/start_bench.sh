#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts with everything current: the local control file matches the digest
# text and every logo is in the cache, so the one transfer is the digest text.
# The launcher is timed from outside by launch_timer, from its start until
# its window shows the first logo painted: on X11 (Xvfb) the pixel at a point
# of the first logo, read back from the X server; on Wayland (headless
# Weston) the window's next frame after it took the catalogue's caption, in
# Weston's protocol log. Catalogues of 5,000 and 50,000 stations are served by
# nginx on 127.0.0.1; one process per start.
#  - first logo: against quelmor-digest -c reading and checking the same logo
#    files, the work a start does for every logo before it shows it; timed
#    alternately, the medians and their ratio (target at 50,000 stations: at
#    most 1.5; the 5,000-station starts on X11 and Wayland have no target);
#  - memory (X11, 50,000 stations): the launcher's peak resident memory when
#    the first logo is painted (target: at most 80 MiB);
#  - event loop (X11, 50,000 stations): the longest the launcher's event loop
#    was held from its window's mapping until its start's work is over (its
#    processor time stands still for 300 ms), by pinging its window every 5 ms
#    with _NET_WM_PING, as a window manager does to tell a hung program
#    (target: at most 50 ms);
#  - logo files opened (X11, 50,000 stations): the opens of the files in the
#    launcher's logo folder, counted from outside by inotify over the same
#    start (target: each logo file opened once).
# Usage: start_bench.sh BUILD-FOLDER   (RUNS=n sets the runs, default 5)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$BENCH_DIR/../build-bench}" && pwd)
runs=${RUNS:-5}
sizes=(5000 50000)
big=${sizes[-1]}
PUBLISH=$build/bin/quelmor-publish
digest=$build/bin/quelmor-digest
timer=$build/bench/launch_timer
source "$BENCH_DIR/lib.sh"

enter_scratch

cached_logos "$big"
first_logo_colour "$LOGOS"
start_nginx "$scratch/site" "$scratch/nginx"
for n in "${sizes[@]}"; do
    site=$scratch/site/c$n
    publish_catalogue "$LOGOS" "$n" "$site" "http://127.0.0.1:$NGINX_PORT/c$n/"
    install_current "$site" "$scratch/program$n" "$scratch/work$n"
    digest_list "$site" "$scratch/list$n"
done

declare -A ours theirs hwm hold opens
run_ours() {
    local mark line requests connections probe=()
    first_logo_watch "Bench $n"
    # The event loop is probed at the largest start on X11 only: the pings
    # are answered by the loop they time, and add to its work. The opens of
    # its logo files are counted in the same starts.
    if [ "$platform" = x11 ] && [ "$n" = "$big" ]; then
        probe=(--x11-ping --count-opens "$scratch/program$n/images")
    fi
    mark=$(log_lines)
    line=$(cd "$scratch/work$n" &&
        "$timer" "${WATCH[@]}" "${probe[@]}" -- "$scratch/program$n/quelmor" \
            </dev/null 2>"$scratch/launcher.log")
    read -r requests connections < <(logged_since "$mark")
    if [ "$requests" != 1 ]; then
        echo "start_bench: the start with $n stations went wrong: $line ($requests requests)" >&2
        exit 1
    fi
    ours[$n]+=" $(field ms "$line")"
    hwm[$n]+=" $(field hwm_kb "$line")"
    hold[$n]+=" $(field max_hold_ms "$line")"
    if [ ${#probe[@]} -gt 0 ]; then
        opens[$n]+=" $(field opens "$line"):$(field opened_files "$line"):$(field most_opens "$line")"
    fi
}
run_theirs() {
    theirs[$n]+=" $(cd "$scratch/program$n" && wall_ms "$digest" -c "$scratch/list$n")"
}

for platform in x11 wayland; do
    start_display "$platform" log
    platform_sizes=("${sizes[@]}")
    # On Wayland the 5,000-station start only: the largest start's figures
    # are taken on X11, where the painted logo itself is seen.
    [ "$platform" = x11 ] || platform_sizes=("${sizes[0]}")
    # One round untimed, so that every file is in the page cache.
    for n in "${platform_sizes[@]}"; do
        run_ours
        run_theirs
    done
    ours=() theirs=() hwm=() hold=() opens=()
    for ((i = 0; i < runs; i++)); do
        for n in "${platform_sizes[@]}"; do
            run_round "$i"
        done
    done
    stop_display

    printf '\nFirst logo painted, everything current, on %s (one transfer, logos present),\n' \
        "$platform"
    printf 'from the process start, against quelmor-digest -c on the same logo files,\n'
    printf 'median of %d alternating runs each\n' "$runs"
    printf '  %-9s %16s %12s %8s\n' stations "quelmor-digest ms" "ours ms" ratio
    for n in "${platform_sizes[@]}"; do
        # shellcheck disable=SC2086 # the lists are words
        o=$(median ${ours[$n]}) t=$(median ${theirs[$n]})
        if [ "$n" = "$big" ]; then
            target='<= 1.50'
            read -r ratio met < <(awk -v o="$o" -v t="$t" \
                'BEGIN { r = o / t; printf "%.3f %s\n", r, (r <= 1.5) ? "met" : "MISSED" }')
        else
            target=- met=-
            ratio=$(awk -v o="$o" -v t="$t" 'BEGIN { printf "%.3f\n", o / t }')
        fi
        printf '  %-9s %16.1f %12.1f %8s  %s\n' "$n" "$t" "$o" "$ratio" \
            "$([ "$target" = - ] || echo "target $target: $met")"
        table_row "First logo, everything current, $n stations, $platform" "quelmor-digest -c" \
            "$(printf '%.1f ms' "$t")" "$(printf '%.1f ms' "$o")" "$ratio" "$target" "$met"
    done
    [ "$platform" = x11 ] || continue

    # shellcheck disable=SC2086
    read -r mib met < <(awk -v k="$(median ${hwm[$big]})" \
        'BEGIN { m = k / 1024; printf "%.1f %s\n", m, (m <= 80) ? "met" : "MISSED" }')
    printf '  Peak resident memory at the first logo, %d stations: %.1f MiB, target <= 80 MiB: %s\n' \
        "$big" "$mib" "$met"
    table_row "Memory at the first logo, $big stations, x11" - - "$mib MiB" "$mib MiB" \
        "<= 80 MiB" "$met"

    # shellcheck disable=SC2086 # the list is words
    h=$(median ${hold[$big]})
    # shellcheck disable=SC2086
    read -r low high < <(printf '%s\n' ${hold[$big]} | sort -g | sed -n '1p;$p' | xargs)
    met=$(awk -v h="$h" 'BEGIN { print (h <= 50) ? "met" : "MISSED" }')
    printf '  Longest hold of the event loop in the %d-station start: %.1f ms (runs: %.1f to %.1f ms),\n' \
        "$big" "$h" "$low" "$high"
    printf '  target <= 50 ms: %s\n' "$met"
    table_row "Event loop held (_NET_WM_PING), $big-station start, x11" - - \
        "$(printf '%.1f ms' "$h")" "$(printf '%.1f ms' "$h")" "<= 50 ms" "$met"

    # Every run must open each logo file once: the worst run counts.
    logos=$(wc -l <"$scratch/list$big")
    # shellcheck disable=SC2086 # the list is words
    read -r total files most < <(printf '%s\n' ${opens[$big]} | tr ':' ' ' | sort -k3,3g -k1,1g |
        tail -n 1)
    met=$([ "$files" = "$logos" ] && [ "$most" = 1 ] && echo met || echo MISSED)
    printf '  Logo files opened in the %d-station start (worst of %d runs): %d opens of %d files\n' \
        "$big" "$runs" "$total" "$files"
    printf '  of %d, at most %d of one file; target: each opened once: %s\n' "$logos" "$most" "$met"
    table_row "Logo file opens, $big-station start, x11 (worst run)" "logo files" "$logos" \
        "$total opens of $files" "$most per file" "1 per file" "$met"
done
