#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in Release and runs each; every one prints its ratio
# against its reference, and a table of them all ends the run. One step per
# benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# nginx serves the catalogues of the update and start benchmarks; the launcher
# is timed on Xvfb (X11) and a headless Weston (Wayland) as well as offscreen.
# The publishing and start benchmarks draw 200,000 logos once, kept in the
# build folder (some 1.4 GB); the start benchmarks take the first 50,000.
"$root/scripts/setup.sh" nginx curl xvfb xauth weston qt6-wayland libxcb1-dev
(cd "$root" && cmake --preset bench >/dev/null)
ninja -C "$build" -j2 digest_bench quelmor quelmor-digest quelmor-publish bench_logos launch_timer \
    delay_proxy peak_memory

BENCH_TABLE=$(mktemp)
export BENCH_TABLE
step_log=$(mktemp)
trap 'rm -f "$BENCH_TABLE" "$step_log"' EXIT

# Our digest against OpenSSL's MD5 (target: ratio >= 0.9).
"$build/bench/digest_bench" | tee "$step_log"
awk '$2 ~ /^(KiB|MiB)$/ && $7 ~ /^(met|MISSED)$/ {
    printf "Md5::update, %s buffer|%s|%s MB/s|%s MB/s|%s|>= 0.90|%s\n", $1 " " $2, $3, $4, $5, $6, $7
}' "$step_log" >>"$BENCH_TABLE"

# quelmor-digest against md5sum on 256 MiB (target: time ratio <= 1.1).
"$root/bench/digest_tool_bench.sh" "$build/bin/quelmor-digest" | tee "$step_log"
awk '$1 == "md5sum" { ref = $2 } $1 == "quelmor-digest" { ours = $2 }
    $1 == "time" && $2 == "ratio" {
    printf "quelmor-digest, 256 MiB|md5sum|%s s|%s s|%s|<= 1.10|%s\n", ref, ours, $3, $NF
}' "$step_log" >>"$BENCH_TABLE"

# quelmor-publish's peak memory on 60 logos of 15 MiB, against the size of one
# logo, with md5sum's over the same files beside it (target: <= 64 MiB).
"$root/bench/publish_memory_bench.sh" "$build"

# quelmor-publish on 2,000, 20,000 and 200,000 stations, each with a logo of
# its own: peak memory (target: <= 64 MiB) and time per station against that
# of 2,000 stations (target: <= 1.25).
"$root/bench/publish_scale_bench.sh" "$build"

# The whole catalogue update against curl, 2,000 logos, on offscreen, X11 and
# Wayland (targets: time ratio <= 0.9 offscreen and on X11, <= 1.1 on Wayland).
"$root/bench/update_bench.sh" "$build"

# Starts with everything current, timed to the first logo painted, against
# quelmor-digest checking the same logos: 5,000 stations on X11 and Wayland,
# 50,000 on X11 (target: time ratio <= 1.5), with the peak memory (target:
# <= 80 MiB), the longest hold of the event loop (target: <= 50 ms) and the
# opens of the logo files (target: each opened once) of the 50,000-station
# start.
"$root/bench/start_bench.sh" "$build"

# Closing the window at any moment of the 50,000-station start (target: the
# process has ended within 0.5 s).
"$root/bench/close_bench.sh" "$build"

# The first start of 300 logos over a 40 ms round trip against curl through
# the same link, one URL after another (target: time ratio <= 0.25) and six at
# once (target: <= 1.2).
"$root/bench/first_start_bench.sh" "$build"

# The Windows edition's update of 2,000 logos under Wine against the Linux
# edition's over the same nginx, on the same Xvfb (measured; no target, as
# Wine's costs are not the program's).
"$root/scripts/setup.sh" g++-mingw-w64-x86-64-posix wine wine64
(cd "$root" && cmake --preset windows-x64 >/dev/null)
cmake --build "$root/build-windows-x64" -j2 --target quelmor
"$root/bench/windows_update_bench.sh" "$build" "$root/build-windows-x64"
# The same for the first start's 300 logos over its 40 ms link.
STATIONS=300 LINK_MS=20 "$root/bench/windows_update_bench.sh" "$build" "$root/build-windows-x64"

printf '\nSummary on %d cores; load average (1, 5, 15 min) before: %s, after: %s\n' \
    "$(nproc)" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
{
    echo "benchmark|reference|reference figure|ours|result|target|met"
    cat "$BENCH_TABLE"
} | awk -F'|' '{ for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
    END { for (r = 1; r <= NR; r++) { line = ""
            for (i = 1; i <= 7; i++) line = line sprintf("%-*s  ", w[i], cell[r, i])
            sub(/ +$/, "", line); print line } }'
