#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Listening as a user does, with the real programs on an X server and a
# session bus of the test's own: a click on a station starts mpv in a small
# window beside the launcher, titled with the station, and marks the
# station in the grid; the desktop's media controls (MPRIS) see the station
# playing, and their Next makes mpv fetch the next station's stream; their
# Stop stops mpv and takes the mark away; a station whose stream is gone is
# told, with the cause. The machine has no sound card, so the test's own mpv
# configuration sends the sound nowhere and draws with plain X11.
#   listening_e2e.sh BIN_DIR SOURCE_DIR     (KEEP=1 leaves its folder for a look)
set -euo pipefail

bin=$1 source=$2
here=$(dirname "$0")

fail() {
    echo "listening test: $*" >&2
    [ -z "${scratch:-}" ] || {
        echo "--- launcher:" >&2
        cat "$scratch/launcher.log" >&2 || true
        echo "--- server:" >&2
        tail -n 20 "$scratch/server.log" >&2 || true
        echo "--- players:" >&2
        pgrep -af mpv >&2 || true
    }
    exit 1
}

source "$here/started.sh"
source "$here/waiting.sh"

start_x_server
export DISPLAY=$display

# A session bus of the test's own, as the desktop's.
dbus-daemon --config-file=/usr/share/dbus-1/session.conf --nofork --nosyslog \
    --address="unix:path=$scratch/bus" --print-address=3 3>"$scratch/bus-address" \
    2>"$scratch/bus.log" &
bus=$!
await_start "the session bus" "$bus" "$scratch/bus-address" "$scratch/bus.log"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$scratch/bus-address")

site=$scratch/site work=$scratch/work
mkdir -p "$site" "$work" "$scratch/config/mpv" "$scratch/runtime"
chmod 700 "$scratch/runtime"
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
    --caption "Listening test" -q >/dev/null
cp "$site/distribute.url" "$work/"
# The first three stations' streams, as the control file names them: the
# first two play a minute of silence, as stations play on; the third's is gone.
mapfile -t streams < <(awk '{ sub(/\r$/, "") } NR % 2 == 0 { print $2 }' "$site/quelmor.ctl" |
    head -n 3)
first_path=${streams[0]#"$base"}
second_path=${streams[1]#"$base"}
dead_path=${streams[2]#"$base"}
for stream in "${streams[@]:0:2}"; do
    python3 - "$site/${stream#"$base"}" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(8000)
    out.writeframes(b"\0\0" * 8000 * 60)
PY
done
rm "$site/$dead_path"

mkdir -p "$scratch/program"
cp "$bin/quelmor" "$scratch/program/"
(
    cd "$work"
    export QT_QPA_PLATFORM=xcb HOME=$scratch XDG_CONFIG_HOME=$scratch/config \
        XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime
    unset QUELMOR_PLAYER WAYLAND_DISPLAY
    exec "$scratch/program/quelmor" >>"$scratch/launcher.log" 2>&1
) &
launcher=$!
await "the launcher's grid" xdotool search --onlyvisible --name '^Listening test$'
window=$(xdotool search --onlyvisible --name '^Listening test$' | head -n 1)
sleep 1

# The colour of a point of the launcher's window.
pixel() {
    xwd -id "$window" -silent | python3 "$here/pixel.py" "$1" "$2"
}
# The first station's logo is at (2, 2); its mark's frame runs along the
# logo's edge, and its play sign's square fills the top right corner.
sign() { pixel 176 8; }
frame() { pixel 3 30; }
marked() { [ "$(sign)" = "$(frame)" ] && [ "$(sign)" != "$unmarked" ]; }
unmarked_again() { [ "$(sign)" = "$unmarked" ]; }
unmarked=$(sign)

# What the desktop's media controls read.
mpris() {
    dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.quelmor \
        /org/mpris/MediaPlayer2 "$@"
}
property() {
    mpris org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "string:$1"
}
status_is() { property PlaybackStatus | grep -q "string \"$1\""; }
title_is() { property Metadata | grep -A1 'xesam:title' | grep -q "string \"$1\""; }
mpv_processes() { pgrep -f "mpv.*$scratch" || true; }
no_mpv() { [ -z "$(mpv_processes)" ]; }
mpv_window_named() { xdotool search --onlyvisible --name "^$1 - mpv\$" >/dev/null 2>&1; }
fetched() { grep -c "GET /$1 " "$scratch/server.log" || true; }
fetched_more() { [ "$(fetched "$1")" -gt "$2" ]; }

# A click on the first station.
xdotool mousemove --window "$window" 100 30 click 1
await "mpv's window, titled with the station" mpv_window_named "Aurora FM"
await "the first stream's request" fetched_more "$first_path" 0
await "the mark on the first station" marked
await "the station on the desktop's media controls" status_is Playing
title_is "Aurora FM" || fail "MPRIS names another station: $(property Metadata)"
property Metadata | grep -q "string \"$base$first_path\"" ||
    fail "MPRIS gives another stream: $(property Metadata)"

# mpv's window is small, beside the launcher rather than over it.
read -r lx ly lw lh < <(xdotool getwindowgeometry --shell "$window" |
    awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }')
player=$(xdotool search --onlyvisible --name '^Aurora FM - mpv$' | head -n 1)
read -r px py pw ph < <(xdotool getwindowgeometry --shell "$player" |
    awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }')
[ "$pw" -le 384 ] && [ "$ph" -le 216 ] || fail "mpv's window is ${pw}x$ph, not small"
if [ $((px + pw)) -gt "$lx" ] && [ "$px" -lt $((lx + lw)) ] &&
    [ $((py + ph)) -gt "$ly" ] && [ "$py" -lt $((ly + lh)) ]; then
    fail "mpv's window ($px,$py ${pw}x$ph) covers the launcher ($lx,$ly ${lw}x$lh)"
fi
echo "listening test: a click plays the station, marked, in a small window beside the launcher, and MPRIS says so"

# The desktop's Next: mpv fetches the next station's stream, in its window.
mpris org.mpris.MediaPlayer2.Player.Next >/dev/null
await "the next stream's request" fetched_more "$second_path" 0
await "the next station on the media controls" title_is "Basalt Rock"
await "mpv's window, titled with the next station" mpv_window_named "Basalt Rock"
[ "$(mpv_processes | wc -l)" -eq 1 ] || fail "not one mpv plays: $(mpv_processes)"
echo "listening test: MPRIS Next made mpv fetch the next station's stream"

# The desktop's Stop: mpv stops, the mark goes.
mpris org.mpris.MediaPlayer2.Player.Stop >/dev/null
await "mpv's end" no_mpv
await "the media controls' stop" status_is Stopped
await "the mark's end" unmarked_again
echo "listening test: MPRIS Stop stopped mpv and took the mark away"

# A station whose stream is gone: the user is told, with the cause, when a
# new mpv is started on it and when the playing one is switched to it.
warnings() { grep -c "“Cobalt Jazz” could not be played with mpv: the stream answered HTTP 404" \
    "$scratch/launcher.log" || true; }
more_warnings() { [ "$(warnings)" -gt "$1" ]; }
box_open() { xdotool search --onlyvisible --name '^Quelmor$'; }
no_box() { ! box_open; }
close_box() {
    python3 "$here/close_window.py" "$(box_open | head -n 1)"
    await "the warning's close" no_box
}

xdotool mousemove --window "$window" 100 100 click 1
await "the warning" box_open
await "the warning on the standard error" more_warnings 0
await "the media controls' stop" status_is Stopped
unmarked_again || fail "the dead station is marked as playing"
kill -0 "$launcher" 2>/dev/null || fail "the launcher ended"
echo "listening test: a new mpv on a dead stream was told: $(grep -o 'the stream answered HTTP 404[^.]*' "$scratch/launcher.log" | head -n 1)"
close_box

xdotool mousemove --window "$window" 100 30 click 1
await "the first station again" status_is Playing
await "the mark on the first station again" marked
xdotool mousemove --window "$window" 100 100 click 1
await "the warning of the switch" more_warnings 1
await "the warning" box_open
await "the media controls' stop" status_is Stopped
await "the mark's end" unmarked_again
echo "listening test: a switch to a dead stream was told: $(grep "Cobalt Jazz" "$scratch/launcher.log" | tail -n 1)"
