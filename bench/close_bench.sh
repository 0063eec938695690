#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Closing the window during a start with everything current, on X11 (Xvfb):
# 50,000 stations, served by nginx on 127.0.0.1. launch_timer closes the
# launcher's window as a window manager's close button does (WM_DELETE_WINDOW)
# at a spread of moments after the process start, each in a start of its own,
# and once more just after the first logo is painted, and times each from the
# close until the process has ended. The worst of them all, over the runs, is
# the figure (target: at most 0.5 s): a user who closes the window at any
# moment sees it gone that soon.
# Usage: close_bench.sh BUILD-FOLDER   (RUNS=n sets the rounds, default 3;
#                                       CLOSE_AT="ms ..." the moments)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$BENCH_DIR/../build-bench}" && pwd)
runs=${RUNS:-3}
stations=50000
# From the window's first moments to well into a start that checks its logos
# (a close before the window is mapped is sent when it is mapped).
read -r -a moments <<<"${CLOSE_AT:-0 50 100 150 200 300 400 600 800 1200}"
PUBLISH=$build/bin/quelmor-publish
timer=$build/bench/launch_timer
source "$BENCH_DIR/lib.sh"

enter_scratch

cached_logos "$stations"
first_logo_colour "$LOGOS"
start_nginx "$scratch/site" "$scratch/nginx"
site=$scratch/site/catalogue
publish_catalogue "$LOGOS" "$stations" "$site" "http://127.0.0.1:$NGINX_PORT/catalogue/"
install_current "$site" "$scratch/program" "$scratch/work"
start_display x11

# One close at moment $1 (milliseconds, or "painted" for just after the first
# logo); prints "sent_ms close_ms".
close_at() {
    local action=(--x11-close-at "$1") line
    if [ "$1" = painted ]; then
        action=(--x11-pixel "$FIRST_LOGO_X" "$FIRST_LOGO_Y" "$FIRST_LOGO_COLOUR" --x11-close-at 0)
    fi
    if ! line=$(cd "$scratch/work" &&
        "$timer" "${action[@]}" -- "$scratch/program/quelmor" </dev/null 2>"$scratch/launcher.log"); then
        echo "close_bench: the close at $1 went wrong; the launcher's output:" >&2
        cat "$scratch/launcher.log" >&2
        return 1
    fi
    echo "$(field sent_ms "$line") $(field close_ms "$line")"
}

# One start untimed, so that every file is in the page cache.
close_at painted >/dev/null

declare -A worst
printf '\nClosing the window during the %d-station start on X11, %d rounds:\n' "$stations" "$runs"
printf 'ms from the close to the end of the process, worst of the rounds\n'
printf '  %-14s %14s %14s\n' "close at" "sent at ms" "closed in ms"
all=()
for moment in "${moments[@]}" painted; do
    sent_list=() close_list=()
    for ((i = 0; i < runs; i++)); do
        # Taken whole first, so that a failed start ends the script.
        result=$(close_at "$moment")
        read -r sent closed <<<"$result"
        sent_list+=("$sent") close_list+=("$closed")
    done
    worst[$moment]=$(printf '%s\n' "${close_list[@]}" | sort -g | tail -n 1)
    all+=("${worst[$moment]}")
    printf '  %-14s %14.1f %14.1f\n' \
        "$([ "$moment" = painted ] && echo "first logo" || echo "$moment ms")" \
        "$(median "${sent_list[@]}")" "${worst[$moment]}"
done
stop_display

worst_all=$(printf '%s\n' "${all[@]}" | sort -g | tail -n 1)
met=$(awk -v w="$worst_all" 'BEGIN { print (w <= 500) ? "met" : "MISSED" }')
printf '  Worst: %.1f ms, target <= 500 ms: %s\n' "$worst_all" "$met"
printf '  (sent at: the median moment the close went, once the window was mapped)\n'
table_row "Close during the start, $stations stations, x11" - - \
    "$(printf '%.1f ms' "$worst_all")" "$(printf '%.1f ms worst' "$worst_all")" "<= 500 ms" "$met"
