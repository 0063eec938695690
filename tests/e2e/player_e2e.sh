#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher and the real mpv on an X server of the test's own, as a user
# sees them: two clicks on two stations of a catalogue served on 127.0.0.1
# leave one mpv playing, in one window on screen, and the second station's
# stream was fetched. The launcher's usual folder for mpv's socket is taken
# by a file, so it uses another; a second launcher started after the first
# has ended finds that mpv there and switches it. An mpv that was stopped
# takes no station: the next click starts a new one. The machine has no
# sound card, so the test's own mpv configuration sends the sound nowhere and
# draws with plain X11.
#   player_e2e.sh BIN_DIR SOURCE_DIR     (KEEP=1 leaves its folder for a look)
set -euo pipefail

bin=$1 source=$2

fail() {
    echo "player test: $*" >&2
    [ -z "${scratch:-}" ] || {
        echo "--- launcher:" >&2
        cat "$scratch/launcher.log" >&2 || true
        echo "--- server:" >&2
        tail -n 20 "$scratch/server.log" >&2 || true
        echo "--- players:" >&2
        pgrep -af mpv >&2 || true
        echo "--- windows:" >&2
        xwininfo -display "$display" -root -tree 2>&1 | grep -v '^$' | head -n 20 >&2 || true
    }
    exit 1
}

source "$(dirname "$0")/started.sh"
source "$(dirname "$0")/waiting.sh"

start_x_server

site=$scratch/site work=$scratch/work
mkdir -p "$site" "$work" "$scratch/config/mpv" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# Not the launcher's: its folder is then quelmor-1 beside it.
echo "someone else's" >"$scratch/runtime/quelmor"
cat >"$scratch/config/mpv/mpv.conf" <<'CONF'
# No sound card here; and no GL on this X server.
ao=null
vo=x11
CONF

python3 "$source/demo/serve.py" "$site" "$scratch/port" 2>"$scratch/server.log" &
server=$!
await_start "the web server" "$server" "$scratch/port" "$scratch/server.log"
base="http://127.0.0.1:$(cat "$scratch/port")/"
python3 "$source/demo/make-streams.py" "$source/demo/stations.txt" "$site" >/dev/null
awk -F'\t' -v OFS='\t' -v base="$base" -v logos="$source/demo/" '
    /^#/ || /^[ \t]*$/ { next }
    { $2 = base $2; $3 = logos $3; print }' "$source/demo/stations.txt" >"$scratch/stations.txt"
"$bin/quelmor-publish" "$scratch/stations.txt" "$site" --base-url "$base" --columns 2 \
    --caption "Player test" -q >/dev/null
cp "$site/distribute.url" "$work/"
# The first two stations' streams, as the control file names them.
mapfile -t streams < <(awk '{ sub(/\r$/, "") } NR % 2 == 0 { print $2 }' "$site/quelmor.ctl" |
    head -n 2)
first_path=${streams[0]#"$base"}
second_path=${streams[1]#"$base"}
# The demo's tunes last a few seconds, after which mpv closes; a station
# plays on, so these two play a minute of silence.
for stream in "${streams[@]}"; do
    python3 - "$site/${stream#"$base"}" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(8000)
    out.writeframes(b"\0\0" * 8000 * 60)
PY
done

mkdir -p "$scratch/program"
cp "$bin/quelmor" "$scratch/program/"
export DISPLAY=$display

# Starts the launcher and waits for its grid, whose window goes to $window.
start_launcher() {
    (
        cd "$work"
        export QT_QPA_PLATFORM=xcb HOME=$scratch XDG_CONFIG_HOME=$scratch/config \
            XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime
        unset QUELMOR_PLAYER WAYLAND_DISPLAY
        exec "$scratch/program/quelmor" >>"$scratch/launcher.log" 2>&1
    ) &
    launcher=$!
    await "the launcher's grid" xdotool search --onlyvisible --name '^Player test$'
    window=$(xdotool search --onlyvisible --name '^Player test$' | head -n 1)
    # Give the first logos their paint before the clicks.
    sleep 1
}
start_launcher

mpv_windows() {
    xdotool search --onlyvisible --class '^mpv$' 2>/dev/null || true
}
mpv_processes() {
    pgrep -f "mpv.*$scratch" || true
}
has_mpv_window() {
    [ -n "$(mpv_windows)" ]
}

# The first station's logo, at (2, 2) of the window.
xdotool mousemove --window "$window" 100 30 click 1
await "an mpv window" has_mpv_window

# The second station's logo, in the next column.
xdotool mousemove --window "$window" 295 30 click 1
await "the second stream's request" grep -q "GET /$second_path" "$scratch/server.log"
sleep 1

# One mpv plays, in one window: $1 of each.
expect_mpv() {
    local processes windows
    processes=$(mpv_processes | wc -l)
    windows=$(mpv_windows | wc -l)
    [ "$processes" -eq "$1" ] || fail "$processes mpv processes play, where $1 should"
    [ "$windows" -eq "$1" ] || fail "$windows mpv windows are on screen, where $1 should be"
}
# How often the stream of $1 was asked for.
fetched() {
    grep -c "GET /$1 " "$scratch/server.log" || true
}
# Whether the stream of $1 was asked for more than $2 times.
fetched_more() {
    [ "$(fetched "$1")" -gt "$2" ]
}

expect_mpv 1
kill -0 "$launcher" 2>/dev/null || fail "the launcher ended"
pgrep -af mpv | grep -q -- "--input-ipc-server=$scratch/runtime/quelmor-1/mpv.sock" ||
    fail "mpv does not listen in the launcher's other folder: $(pgrep -af mpv)"
echo "player test: one mpv, one window, the second stream fetched"

# The launcher ends, mpv plays on; the next launcher switches it.
kill -TERM "$launcher"
wait "$launcher" || true
launcher=
[ -d "$scratch/runtime/quelmor-1" ] || fail "the launcher's folder went with it"
before=$(fetched "$first_path")
start_launcher
xdotool mousemove --window "$window" 100 30 click 1
await "the first stream's request again" fetched_more "$first_path" "$before"
sleep 1
expect_mpv 1
echo "player test: the next launcher switched the mpv the last one left"

# A stopped mpv holds its socket and reads nothing: the click starts a new one.
stopped=$(mpv_processes)
kill -STOP "$stopped"
before=$(fetched "$second_path")
xdotool mousemove --window "$window" 295 30 click 1
await "the second stream's request from a new mpv" fetched_more "$second_path" "$before"
sleep 1
expect_mpv 2
[ -S "$scratch/runtime/quelmor-1/mpv.sock.stale" ] || fail "the stopped mpv's socket was not set aside"
kill -0 "$launcher" 2>/dev/null || fail "the launcher ended"
echo "player test: a stopped mpv took no station, and a new one plays it"
