#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in build-fuzz
# and runs each for SECONDS (default 30): first over the inputs that once made
# it fail (fuzz/regressions/<target>/), then fuzzing from a copy of its seed
# corpus, so the repository stays as it is. Prints one line per target; the
# fuzzer's own output goes to a log, shown in part only when the target fails.
# Exits non-zero when any target fails; crashing inputs are kept and named.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build=$root/build-fuzz
all_targets=(fuzz_settings fuzz_control_file fuzz_jpeg fuzz_digest fuzz_http_response)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

if ! command -v clang++ >/dev/null 2>&1; then
    bash "$root/scripts/setup.sh"
fi

# Logs and crashing inputs of this run; removed again when every target passes.
run=$build/fuzz-runs/$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$run"
# Warnings are errors when the caller asks (scripts/test.sh does in CI).
if ! { (cd "$root" && cmake --preset fuzz -DQUELMOR_WERROR="${QUELMOR_WERROR:-OFF}") &&
       cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"; } >"$run/build.log" 2>&1; then
    tail -n 40 "$run/build.log"
    echo "fuzz: the build failed; the whole log is $run/build.log"
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quelmor-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

failed=0
for target in "${targets[@]}"; do
    bin=$build/fuzz/$target
    log=$run/$target.log
    kept=$run/crashes/$target
    mkdir -p "$kept" "$scratch/$target"
    options=(-print_final_stats=0 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$kept/")
    if [ -f "$root/fuzz/dictionaries/$target.dict" ]; then
        options+=(-dict="$root/fuzz/dictionaries/$target.dict")
    fi
    : >"$log"

    outcome=""
    regressions=$root/fuzz/regressions/$target
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        if ! "$bin" "${options[@]}" "$regressions"/* >>"$log" 2>&1; then
            input=$(grep '^Running: ' "$log" | tail -n 1 | cut -d' ' -f2-)
            outcome="fails again on the kept input $input"
        fi
    fi
    if [ -z "$outcome" ]; then
        corpus=$scratch/$target/corpus
        mkdir -p "$corpus"
        if [ -d "$root/fuzz/corpus/$target" ]; then
            cp "$root/fuzz/corpus/$target"/* "$corpus"/
        fi
        if ! "$bin" "${options[@]}" -max_total_time="$seconds" "$corpus" >>"$log" 2>&1; then
            outcome="failed; input kept in $kept/"
        fi
    fi
    rmdir "$kept" 2>/dev/null || true

    if [ -z "$outcome" ]; then
        runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
        echo "fuzz: $target ok (${seconds} s, ${runs:-?} runs)"
    else
        failed=1
        echo "fuzz: $target $outcome (log $log)"
        tail -n 30 "$log" | sed 's/^/    /'
    fi
done
if [ "$failed" -eq 0 ]; then
    rm -rf "$run"
    rmdir "$build/fuzz-runs" 2>/dev/null || true
fi
exit "$failed"
