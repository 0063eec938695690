#!/usr/bin/env bash
# Starts with everything current: the local control file matches the digest
# text and every logo is in the cache, so the one transfer is the digest text.
# launcher_bench times the update and the grid's layout for 50, 500 and 5,000
# stations and for an empty catalogue (a control file without stations), all
# served by nginx on 127.0.0.1 and run in turn, one process per start:
#  - start: what each station adds to the time until the grid is built
#    (target: under 0.2 ms per station);
#  - memory: the peak resident memory of the 5,000-station start against the
#    empty one, per station, beside the logo files' size. Each logo keeps its
#    file's bytes for the paint and one widget; pixels are decoded only for the
#    logos painted. Target: at most twice the mean logo file (a decoded 192 by
#    64 logo alone would be 48 KiB, ten times a logo file).
# Usage: start_bench.sh BUILD-FOLDER   (RUNS=n sets the runs, default 7)
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
build=${1:-$BENCH_DIR/../build-bench}
runs=${RUNS:-7}
sizes=(0 50 500 5000)
PUBLISH=$build/bin/quelmor-publish
launcher=$build/bench/launcher_bench
source "$BENCH_DIR/lib.sh"

enter_scratch

"$build/bench/bench_logos" "${sizes[-1]}" "$scratch/logos"
start_nginx "$scratch/site" "$scratch/nginx"
for n in "${sizes[@]}"; do
    site=$scratch/site/c$n
    publish_catalogue "$scratch/logos" "$n" "$site" "http://127.0.0.1:$NGINX_PORT/c$n/"
    # The state a previous start left: control file current, logos present.
    mkdir -p "$scratch/work$n" "$scratch/program$n"
    cp "$site/distribute.url" "$site/quelmor.ctl" "$scratch/work$n/"
    cp -r "$site/images" "$scratch/program$n/"
done

declare -A update grid paint hwm
run_start() {
    local n=$1 mark line requests connections
    mark=$(log_lines)
    line=$(timeout 300 "$launcher" "$scratch/work$n" "$scratch/program$n")
    read -r requests connections < <(logged_since "$mark")
    if [ "$(field logos "$line")" != "$n" ] || [ "$(field boxes "$line")" != 0 ] ||
        [ "$requests" != 1 ]; then
        echo "start_bench: the start with $n stations went wrong: $line ($requests requests)" >&2
        exit 1
    fi
    update[$n]+=" $(field update_ms "$line")"
    grid[$n]+=" $(field grid_ms "$line")"
    paint[$n]+=" $(field paint_ms "$line")"
    hwm[$n]+=" $(field hwm_kb "$line")"
}

# One round untimed, so that every file is in the page cache.
for n in "${sizes[@]}"; do
    run_start "$n"
done
update=() grid=() paint=() hwm=()
for ((i = 0; i < runs; i++)); do
    # The order turns every round, so that no size always follows the same one.
    for ((k = 0; k < ${#sizes[@]}; k++)); do
        run_start "${sizes[(i + k) % ${#sizes[@]}]}"
    done
done

printf '\nStart with everything current (one transfer, logos present), median of %d runs each\n' "$runs"
printf '  %-9s %10s %10s %10s %14s %14s %10s\n' stations "update ms" "grid ms" "start ms" \
    "minus empty" "per station" "paint ms"
# shellcheck disable=SC2086 # the lists are words
empty_start=$(awk -v u="$(median ${update[0]})" -v g="$(median ${grid[0]})" 'BEGIN { print u + g }')
for n in "${sizes[@]}"; do
    # shellcheck disable=SC2086
    u=$(median ${update[$n]}) g=$(median ${grid[$n]}) p=$(median ${paint[$n]})
    read -r start per < <(awk -v u="$u" -v g="$g" -v e="$empty_start" -v n="$n" \
        'BEGIN { printf "%.3f %.4f\n", u + g, n ? (u + g - e) / n : 0 }')
    if ((n == 0)); then
        printf '  %-9s %10.1f %10.1f %10.1f %14s %14s %10.1f\n' "empty" "$u" "$g" "$start" "" "" "$p"
        continue
    fi
    met=$(awk -v p="$per" 'BEGIN { print (p < 0.2) ? "met" : "MISSED" }')
    printf '  %-9s %10.1f %10.1f %10.1f %11.1f ms %11.4f ms %10.1f  target < 0.2 ms: %s\n' \
        "$n" "$u" "$g" "$start" "$(awk -v s="$start" -v e="$empty_start" 'BEGIN { print s - e }')" \
        "$per" "$p" "$met"
    table_row "Start, everything current, $n stations" "empty catalogue" \
        "$(printf '%.1f ms' "$empty_start")" "$(printf '%.1f ms' "$start")" \
        "$(printf '%.3f ms/station' "$per")" "< 0.2 ms/station" "$met"
done
printf '  (update: settings, digest text, control-file check and the stations with their\n'
printf '  status texts; grid: the layout, each logo'\''s digest check and header; paint: the\n'
printf '  first paint afterwards, not part of the start)\n'

big=${sizes[-1]}
# shellcheck disable=SC2086
empty_kb=$(median ${hwm[0]}) big_kb=$(median ${hwm[$big]})
logo_bytes=$(find "$scratch/site/c$big/images" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
printf '\nPeak resident memory (VmHWM), median of %d starts each\n' "$runs"
for n in "${sizes[@]}"; do
    # shellcheck disable=SC2086
    printf '  %-9s %10.1f MiB\n' "$([ "$n" = 0 ] && echo empty || echo "$n")" \
        "$(awk -v k="$(median ${hwm[$n]})" 'BEGIN { print k / 1024 }')"
done
read -r per_kib file_kib ratio < <(awk -v e="$empty_kb" -v b="$big_kb" -v n="$big" \
    -v bytes="$logo_bytes" 'BEGIN {
    per = (b - e) / n; file = bytes / n / 1024; printf "%.2f %.2f %.2f\n", per, file, per / file }')
met=$(awk -v r="$ratio" 'BEGIN { print (r <= 2) ? "met" : "MISSED" }')
printf '  %d stations: %.2f KiB per station; logo files %.2f KiB each on average (%.1f MiB in all);\n' \
    "$big" "$per_kib" "$file_kib" "$(awk -v b="$logo_bytes" 'BEGIN { print b / 1048576 }')"
printf '  ratio %.2f, target <= 2: %s (a decoded logo alone: 48 KiB)\n' "$ratio" "$met"
table_row "Memory, $big stations" "empty catalogue" \
    "$(awk -v k="$empty_kb" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$(awk -v k="$big_kb" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$(printf '%.2f KiB/station = %.2f x logo file' "$per_kib" "$ratio")" "<= 2 x logo file" "$met"
