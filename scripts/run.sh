#!/usr/bin/env bash
# Sets up, builds and starts the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ ! -x build/app/quelmor ]; then
    echo "run: the launcher is not built yet; so far there are the digest module and quelmor-digest (build/tools/quelmor-digest)."
    exit 0
fi
exec build/app/quelmor
