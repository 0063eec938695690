#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each; every one prints its ratio
# against its reference. One step per benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELMOR_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 digest_bench quelmor-digest

# MD5Update against OpenSSL's MD5 (target: ratio >= 0.9).
"$build/bench/digest_bench"

# quelmor-digest against md5sum on 256 MiB (target: time ratio <= 1.1).
"$root/bench/digest_tool_bench.sh" "$build/tools/quelmor-digest"
