#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A catalogue made to stall the launcher's window, against the real program
# on an X server of the test's own: a logo named by 4,000,000 characters, and
# a station named by 20,000,000 bytes whose address is no network address.
# The grid comes up; a click on that station brings its warning within 2 s;
# Ctrl+Q ends the program within 2 s; the launcher's peak memory stays below
# 150 MiB (the control file alone is some 24 MB), or the bound given for a
# sanitizer build; the log tells of the logo name in one line, bounded.
#   long_texts_e2e.sh BIN_DIR SOURCE_DIR [PEAK_MIB]     (KEEP=1 leaves its folder for a look)
set -euo pipefail

bin=$1 source=$2

# What the launcher may take at its peak, in KiB.
max_peak_kib=$((${3:-150} * 1024))

fail() {
    echo "long texts test: $*" >&2
    [ -z "${scratch:-}" ] || {
        echo "--- launcher:" >&2
        cut -c 1-300 "$scratch/launcher.log" | tail -n 20 >&2 || true
    }
    exit 1
}

source "$(dirname "$0")/started.sh"
source "$(dirname "$0")/waiting.sh"

start_x_server
export DISPLAY=$display
site=$scratch/site work=$scratch/work
mkdir -p "$site" "$work" "$scratch/program" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cp "$bin/quelmor" "$scratch/program/"

python3 "$source/demo/serve.py" "$site" "$scratch/port" 2>"$scratch/server.log" &
server=$!
await_start "the web server" "$server" "$scratch/port" "$scratch/server.log"
base="http://127.0.0.1:$(cat "$scratch/port")/"

python3 - "$site/quelmor.ctl" <<'PY'
import sys
with open(sys.argv[1], "wb") as out:
    out.write(b"Long logo name\r\n" + b"f" * 4_000_000 + b" http://127.0.0.1:9/a.mp3\r\n")
    out.write(b"Radio " + b"n" * 20_000_000 + b"\r\n" + b"0" * 32 + b" file:///x\r\n")
PY
(cd "$site" && "$bin/quelmor-digest" quelmor.ctl >quelmor.dig)
printf '%squelmor.ctl\n%squelmor.dig\n%slogos/\n1\n2\nLong texts\n' "$base" "$base" "$base" \
    >"$work/distribute.url"

(
    cd "$work"
    export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$scratch \
        XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache \
        XDG_RUNTIME_DIR=$scratch/runtime QUELMOR_PLAYER=true
    unset WAYLAND_DISPLAY
    exec "$scratch/program/quelmor" >"$scratch/launcher.log" 2>&1
) &
launcher=$!

await "the launcher's grid" xdotool search --onlyvisible --name '^Long texts$'
grid=$(xdotool search --onlyvisible --name '^Long texts$' | head -n 1)
# The grid is laid out, and no box came for the logo's name.
sleep 1
xdotool search --onlyvisible --name '^Quelmor$' >/dev/null &&
    fail "a box came before any click"

# The second station's tile.
xdotool mousemove --window "$grid" 100 100 click 1
within 20 xdotool search --onlyvisible --name '^Quelmor$' ||
    fail "no warning within 2 s of the click"
grep -q "could not be played: its stream address is not a network address" "$scratch/launcher.log" ||
    fail "the warning is not in the log"

peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$launcher/status")
[ "$peak" -lt "$max_peak_kib" ] || fail "the launcher's peak memory is $peak KiB"

xdotool windowfocus --sync "$grid"
xdotool key ctrl+q
within 20 eval '! kill -0 "$launcher"' || fail "Ctrl+Q did not end the program within 2 s"
status=0
wait "$launcher" || status=$?
launcher=
[ "$status" -eq 0 ] || fail "it ended with $status, not 0"

[ "$(grep -c 'no logo, as its logo' "$scratch/launcher.log")" -eq 1 ] ||
    fail "not one line for the logo's name"
log_size=$(stat -c %s "$scratch/launcher.log")
[ "$log_size" -lt 200000 ] || fail "the log took $log_size bytes"
echo "long texts test: grid, warning and end in time; peak memory $((peak / 1024)) MiB; log $log_size bytes"
