#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, checks the formatting, builds and runs every test twice: a Release
# build of everything, then a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer where any report fails; in between, each fuzz
# target runs for 30 seconds (fuzz/run.sh). The configurations are the
# presets of CMakePresets.json. In CI (CI=true) compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = true ]; then
    werror=ON
fi
export QUELMOR_WERROR=$werror

echo "== formatting (clang-format, .clang-format)"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
    echo "test: run clang-format -i on the files above" >&2
    exit 1
fi

echo "== Release build"
cmake --preset release -DQUELMOR_WERROR="$werror" >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

echo "== fuzzing (clang, ASan, UBSan; 30 s per target)"
bash fuzz/run.sh 30

echo "== sanitizer build (ASan, UBSan)"
cmake --preset asan -DQUELMOR_WERROR="$werror" >/dev/null
# Freed memory that AddressSanitizer holds back to catch late uses is kept to
# 32 MiB (of its default 256), so the peak-memory tests measure the launcher
# rather than the checker: with logos fetched side by side, buffers are freed
# while others grow, and a held-back 64 MiB alone took a start with large
# logos past its bound.
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:quarantine_size_mb=32"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
