#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher's exit statuses and its end on a signal, from the real program
# on an X server of the test's own:
#   - a command line it does not understand: 2, with a usage line;
#   - no display: 1, with a plain message naming the variables;
#   - a display name with a control character, which does not answer: 1,
#     and the name shown escaped on every line that holds it, Qt's own too;
#   - the failure message, dismissed: 1, the cause on the standard error;
#   - the window closed while a box is open, as a window manager's close
#     button closes it, or with Ctrl+Q in the box: the box goes with it, and
#     the status is the phase's: 1 over the failure message or an error box,
#     0 over a player's warning on a grid;
#   - a start that showed its grid, closed with Ctrl+Q: 0, and the partial
#     files an earlier, killed run left in the logo cache are gone;
#   - SIGTERM during a logo's transfer: it ends at once, with no partial file
#     left behind.
#   exit_e2e.sh BIN_DIR SOURCE_DIR     (KEEP=1 leaves its folder for a look)
set -euo pipefail

bin=$1 source=$2

fail() {
    echo "exit test: $*" >&2
    [ -z "${scratch:-}" ] || {
        echo "--- launcher:" >&2
        cat "$scratch/launcher.log" >&2 || true
        echo "--- server:" >&2
        tail -n 20 "$scratch/server.log" >&2 || true
    }
    exit 1
}

source "$(dirname "$0")/started.sh"
source "$(dirname "$0")/waiting.sh"

# Waits up to 10 seconds for the launcher to end; its exit status goes to
# $status.
await_launcher_end() {
    for _ in $(seq 100); do
        kill -0 "$launcher" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$launcher" 2>/dev/null && fail "the launcher did not end"
    status=0
    wait "$launcher" || status=$?
    launcher=
}

mkdir -p "$scratch/program" "$scratch/work" "$scratch/site" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cp "$bin/quelmor" "$scratch/program/"
program=$scratch/program/quelmor

start_launcher() {
    (
        cd "$scratch/work"
        export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$scratch \
            XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache \
            XDG_RUNTIME_DIR=$scratch/runtime QUELMOR_PLAYER=${player:-true}
        unset WAYLAND_DISPLAY
        exec "$program" >"$scratch/launcher.log" 2>&1
    ) &
    launcher=$!
}

# A command line it does not understand.
status=0
"$program" --bogus >/dev/null 2>"$scratch/usage.log" || status=$?
[ "$status" -eq 2 ] || fail "--bogus ended with $status, not 2"
grep -q "unknown option '--bogus'" "$scratch/usage.log" || fail "no word of the option: $(cat "$scratch/usage.log")"
grep -q "^Usage: quelmor" "$scratch/usage.log" || fail "no usage line"

# No display at all.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>"$scratch/display.log" || status=$?
[ "$status" -eq 1 ] || fail "without a display it ended with $status, not 1"
grep -q "DISPLAY" "$scratch/display.log" && grep -q "WAYLAND_DISPLAY" "$scratch/display.log" ||
    fail "the message names no display variable: $(cat "$scratch/display.log")"

# A display that does not answer, named with a control character.
status=0
env -u WAYLAND_DISPLAY DISPLAY=$':97\e[2J' QT_QPA_PLATFORM=xcb "$program" 2>"$scratch/name.log" ||
    status=$?
[ "$status" -eq 1 ] || fail "with a display that does not answer it ended with $status, not 1"
! grep -q $'\e' "$scratch/name.log" || fail "a control character reached the terminal: $(cat -v "$scratch/name.log")"
grep -q 'display :97\\x1b\[2J$' "$scratch/name.log" || fail "Qt's line does not name the display: $(cat "$scratch/name.log")"

start_x_server
export DISPLAY=$display

# The failure message: nothing listens on the catalogue's port.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'http://127.0.0.1:%s/quelmor.ctl\nhttp://127.0.0.1:%s/quelmor.dig\nhttp://127.0.0.1:%s/logos/\n1\n3\nFailure\n' \
    "$closed" "$closed" "$closed" >"$scratch/work/distribute.url"
start_launcher
await "the failure message" xdotool search --onlyvisible --name '^Quelmor$'
# The box has the focus, as a user finds it; Enter presses its OK.
sleep 0.5
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Quelmor$' | tail -n 1)"
xdotool key Return
await_launcher_end
[ "$status" -eq 1 ] || fail "after the failure message it ended with $status, not 1"
grep -q "^quelmor: http://127.0.0.1:$closed/quelmor.dig: connection refused" "$scratch/launcher.log" ||
    fail "the cause is not on the standard error"

# The id of the one window shown under this name.
window_named() {
    local ids
    ids=$(xdotool search --onlyvisible --name "$1")
    [ "$(wc -l <<<"$ids")" -eq 1 ] || fail "not one window named $1: $ids"
    echo "$ids"
}

# The window is closed while a box is open over it, and the box must not keep
# it: with the window manager's close, or Ctrl+Q in the box.
#   close_over_box BOX-NAME WINDOW-NAME wm|ctrl+q
close_over_box() {
    local box window
    await "a box over the window" xdotool search --onlyvisible --name "$1"
    sleep 0.5
    box=$(window_named "$1")
    window=$(window_named "$2")
    if [ "$3" = wm ]; then
        python3 "$(dirname "$0")/close_window.py" "$window"
    else
        xdotool windowfocus --sync "$box"
        xdotool key ctrl+q
    fi
    await_launcher_end
}

# The failure message, the window closed by the window manager.
start_launcher
close_over_box '^Quelmor$' '^Quelmor 0.0.1$' wm
[ "$status" -eq 1 ] || fail "closed over the failure message it ended with $status, not 1"

# An error box (a settings file of three lines), Ctrl+Q in the box.
head -n 3 "$scratch/work/distribute.url" >"$scratch/three-lines.url"
mv "$scratch/three-lines.url" "$scratch/work/distribute.url"
start_launcher
close_over_box '^Quelmor$' '^Quelmor 0.0.1$' ctrl+q
[ "$status" -eq 1 ] || fail "closed over an error box it ended with $status, not 1"
grep -q "^quelmor: List index out of bounds (3)" "$scratch/launcher.log" ||
    fail "no error box: $(cat "$scratch/launcher.log")"

# A catalogue served on 127.0.0.1; the server holds logos when told to.
cat >"$scratch/serve.py" <<'PY'
import functools, http.server, os, sys, time
folder, port_file, hold_flag = sys.argv[1:4]
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.endswith(".jpg") and os.path.exists(hold_flag):
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(b"\xff\xd8" * 50)
            self.wfile.flush()
            time.sleep(60)
            return
        super().do_GET()
handler = functools.partial(Handler, directory=folder)
with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
    with open(port_file + ".part", "w") as out:
        out.write("%d\n" % server.server_address[1])
    os.replace(port_file + ".part", port_file)
    server.serve_forever()
PY
python3 "$scratch/serve.py" "$scratch/site" "$scratch/port" "$scratch/hold" 2>"$scratch/server.log" &
server=$!
await_start "the web server" "$server" "$scratch/port" "$scratch/server.log"
base="http://127.0.0.1:$(cat "$scratch/port")/"
awk -F'\t' -v OFS='\t' -v base="$base" -v logos="$source/demo/" '
    /^#/ || /^[ \t]*$/ { next }
    { $2 = base $2; $3 = logos $3; print }' "$source/demo/stations.txt" | head -n 3 >"$scratch/stations.txt"
"$bin/quelmor-publish" "$scratch/stations.txt" "$scratch/site" --base-url "$base" --columns 3 \
    --caption "Exit test" -q >/dev/null
cp "$scratch/site/distribute.url" "$scratch/work/"

# Partial files of a run that was killed, in the logo cache.
mkdir -p "$scratch/program/images"
stale=$scratch/program/images/.0123456789abcdef0123456789abcdef.jpg.0badcafe.part
echo half >"$stale"
start_launcher
await "the launcher's grid" xdotool search --onlyvisible --name '^Exit test$'
sleep 0.5
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Exit test$' | head -n 1)"
xdotool key ctrl+q
await_launcher_end
[ "$status" -eq 0 ] || fail "closed after its grid it ended with $status, not 0"
[ ! -e "$stale" ] || fail "the partial file of an earlier run is still there"

# A player's warning over the grid, the window closed by the window manager.
player=/no/such/player start_launcher
await "the launcher's grid" xdotool search --onlyvisible --name '^Exit test$'
sleep 0.5
xdotool mousemove --window "$(window_named '^Exit test$')" 100 30 click 1
close_over_box '^Quelmor$' '^Exit test$' wm
[ "$status" -eq 0 ] || fail "closed over a player's warning it ended with $status, not 0"
grep -q "could not be played with /no/such/player" "$scratch/launcher.log" ||
    fail "no player's warning: $(cat "$scratch/launcher.log")"

# SIGTERM while a logo is being received.
rm -rf "$scratch/program/images"
touch "$scratch/hold"
start_launcher
part_file() { compgen -G "$scratch/program/images/.*.part" >/dev/null; }
await "a logo's partial file" part_file
kill -TERM "$launcher"
await_launcher_end
[ "$status" -eq 0 ] || fail "ended by SIGTERM during the update it ended with $status, not 0"
part_file && fail "a partial file is left: $(ls -a "$scratch/program/images")"
echo "exit test: 2, 1, 1, 1, 1, 0, 0 and 0 as they should be; no partial file left"
