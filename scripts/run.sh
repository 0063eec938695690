#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up and builds the launcher and the publisher's tool, publishes the demo
# catalogue into build/demo/site, serves it on 127.0.0.1, and starts the
# launcher in build/demo/work on it. The server stops when the launcher ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); to run without one: apt-get install xvfb xauth, then xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

bash scripts/setup.sh python3
cmake --preset dev >/dev/null
cmake --build build -j "$(nproc)" --target quelmor quelmor-publish

demo=$root/build/demo
site=$demo/site
work=$demo/work
mkdir -p "$site" "$work"
python3 demo/make-streams.py demo/stations.txt "$site"

# The server picks a free port and tells it through a file.
rm -f "$demo/port"
python3 demo/serve.py "$site" "$demo/port" 2>"$demo/server.log" &
server=$!
stop_server() { kill "$server" 2>/dev/null || true; }
trap stop_server EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do
    [ -s "$demo/port" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "run: the demo web server did not start; see $demo/server.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$demo/port" ]; then
    echo "run: the demo web server did not start within 10 seconds; see $demo/server.log" >&2
    exit 1
fi
base="http://127.0.0.1:$(cat "$demo/port")/"

# The demo stations file names its streams relative to the server and its
# logos relative to itself; the copy that is published names both in full.
awk -F'\t' -v OFS='\t' -v base="$base" -v logos="$root/demo/" '
    /^#/ || /^[ \t]*$/ { print; next }
    {
        if ($2 != "" && $2 !~ /:\/\//) $2 = base $2
        if ($3 !~ /^\//) $3 = logos $3
        print
    }' demo/stations.txt >"$demo/stations.txt"
build/bin/quelmor-publish "$demo/stations.txt" "$site" --base-url "$base" \
    --columns 2 --caption "Quelmor demo"
cp "$site/distribute.url" "$work/distribute.url"

echo "run: the demo catalogue is served at $base (requests: $demo/server.log)"
echo "run: starting the launcher in $work; a click on a logo plays the station's stream"
cd "$work"
status=0
"$root/build/bin/quelmor" || status=$?
exit "$status"
