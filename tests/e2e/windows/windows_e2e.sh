#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition as a user meets it: the real quelmor.exe under Wine on
# an X server of the test's own (no window manager, so Wine's window is its
# client area, named by its caption), against a catalogue server of the
# test's that records every request byte for byte:
#   - the grid's caption and client size; each logo's top-left 192x64 in its
#     cell at the 2-pixel margin, and nothing of it beyond; a name tile for
#     the station whose logo the server does not have;
#   - the exact request bytes, the same as the Linux edition's against the
#     same server;
#   - a click on a logo reaching the test's stand-in wmplayer.exe with the
#     stream address, spaces and quotes included, as its one argument; a
#     station whose address is a file's never reaching it, but a warning;
#   - Ctrl+Q: exit status 0;
#   - a catalogue server that is down: the failure message's text, and exit
#     status 1 after Enter.
#   windows_e2e.sh QUELMOR_EXE DIGEST_EXE STAND_IN_EXE WINDOW_TEXTS_EXE LINUX_QUELMOR
# (KEEP=1 leaves its folder for a look; SHOTS=FOLDER saves the grid and the
# failure message there as PNG.)
set -euo pipefail

quelmor_exe=$(realpath "$1") digest_exe=$(realpath "$2") stand_in_exe=$(realpath "$3")
window_texts_exe=$(realpath "$4") linux_quelmor=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "windows e2e: $*" >&2
    [ -z "${scratch:-}" ] || {
        echo "--- quelmor.exe:" >&2
        cat "$scratch"/launcher*.log >&2 || true
        echo "--- windows:" >&2
        window_texts >&2 || true
    }
    exit 1
}

scratch= server= launcher= xserver= display= linux=
cleanup() {
    exec 2>/dev/null
    [ -z "$launcher" ] || kill -9 "$launcher" || true
    [ -z "$linux" ] || kill -9 "$linux" || true
    [ -z "$scratch" ] || WINEPREFIX=$scratch/wine wineserver -k || true
    [ -z "$server" ] || kill "$server" || true
    [ -z "$xserver" ] || kill "$xserver" || true
    wait || true
    [ -n "${KEEP:-}" ] || [ -z "$scratch" ] || rm -rf "$scratch"
}
trap cleanup EXIT
scratch=$(mktemp -d)
source "$here/../waiting.sh"

[ -x "$linux_quelmor" ] || fail "no Linux launcher at $linux_quelmor to compare the request bytes with (cmake --build --preset release --target quelmor)"

start_x_server
export DISPLAY=$display
unset WAYLAND_DISPLAY

# A prefix of the test's own: the tests under ctest share the build's prefix
# without a display, and a prefix's desktop takes the display of the process
# that made it. wmplayer.exe is the stand-in, found on Wine's search path:
# without the override Wine would run its built-in player.
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="wmplayer.exe=n;mscoree,mshtml="
mkdir -p "$scratch/player"
cp "$stand_in_exe" "$scratch/player/wmplayer.exe"
export WINEPATH="Z:${scratch//\//\\}\\player"
wine wineboot </dev/null >/dev/null 2>&1 || fail "the Wine prefix could not be made"
# One wineserver for the whole test, so each program starts without one.
wineserver -p </dev/null >/dev/null 2>&1 || true

window_texts() { wine "$window_texts_exe" </dev/null 2>/dev/null | tr -d '\r'; }
windows_path() { echo "Z:${1//\//\\}"; }

# The catalogue: two logos larger than a cell's picture, whose top-left
# 192x64 is one colour and the rest green, one of a cell's size, one the
# server does not have, and a station that plays a file.
site=$scratch/site
mkdir -p "$site/images" "$scratch/logos"
logo() { # logo FILE WIDTH HEIGHT COLOUR
    convert -size "$2x$3" xc:'#20c020' -fill "$4" -draw "rectangle 0,0 191,63" -quality 95 "$1"
}
logo "$scratch/logos/red.jpg" 300 100 '#d02020'
logo "$scratch/logos/blue.jpg" 192 64 '#2040d0'
logo "$scratch/logos/gone.jpg" 250 90 '#d0d020'
# (A name without backslashes, which the digest line would escape.)
digest_of() { (cd "$(dirname "$1")" && wine "$digest_exe" "$(basename "$1")" </dev/null | cut -c1-32); }
red=$(digest_of "$scratch/logos/red.jpg")
blue=$(digest_of "$scratch/logos/blue.jpg")
gone=$(digest_of "$scratch/logos/gone.jpg")
[[ $red =~ ^[0-9a-f]{32}$ ]] || fail "quelmor-digest.exe gave no digest text: $red"
cp "$scratch/logos/red.jpg" "$site/images/$red.jpg"
cp "$scratch/logos/blue.jpg" "$site/images/$blue.jpg"

python3 "$here/recording_server.py" "$site" "$scratch/port" "$scratch/requests" \
    2>"$scratch/server.log" &
server=$!
await_start "the recording server" "$server" "$scratch/port" "$scratch/server.log"
base="http://127.0.0.1:$(cat "$scratch/port")"
quoted="$base/live/a b\"c.mp3"
{
    printf 'Red\r\n%s %s\r\n' "$red" "$base/red.mp3"
    printf 'Blue\r\n%s "%s"\r\n' "$blue" "${quoted//\"/\"\"}"
    printf 'Gone\r\n%s %s\r\n' "$gone" "$base/gone.mp3"
    printf 'Local\r\n%s %s\r\n' "$red" 'file:///C:/windows/win.ini'
} >"$site/quelmor.ctl"
printf '%s\r\n' "$(digest_of "$site/quelmor.ctl")" >"$site/quelmor.dig"
settings() { # settings BASE-URL CAPTION
    printf '%s/quelmor.ctl\r\n%s/quelmor.dig\r\n%s/images/\r\n2\r\n2\r\n%s\r\n' "$1" "$1" "$1" "$2"
}

# quelmor.exe from a folder of its own, which it may write its logos into.
mkdir -p "$scratch/program" "$scratch/work"
cp "$quelmor_exe" "$scratch/program/quelmor.exe"
settings "$base" "E2E Grid" >"$scratch/work/distribute.url"
start_launcher() { # start_launcher LOG
    (cd "$scratch/work" && exec wine "$scratch/program/quelmor.exe" </dev/null >"$1" 2>&1) &
    launcher=$!
}
await_launcher_end() {
    for _ in $(seq 150); do
        kill -0 "$launcher" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$launcher" 2>/dev/null && fail "quelmor.exe did not end"
    status=0
    wait "$launcher" || status=$?
    launcher=
}
requests() { [ -f "$scratch/requests" ] && wc -l <"$scratch/requests" || echo 0; }

start_launcher "$scratch/launcher.log"
await "the grid's caption" xdotool search --onlyvisible --name '^E2E Grid$'
window=$(xdotool search --onlyvisible --name '^E2E Grid$' | head -n 1)
# The digest text, the control file and three logos: the shared one once.
for _ in $(seq 200); do
    [ "$(requests)" -ge 5 ] && break
    sleep 0.1
done
sleep 1
[ "$(requests)" -eq 5 ] || fail "$(requests) requests, not 5"
mv "$scratch/requests" "$scratch/requests.windows"

# The client area: 2 columns of 195 and 2 rows of 67 pixels, and a margin of 2.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 394 ] && [ "$HEIGHT" -eq 138 ] || fail "the client area is ${WIDTH}x$HEIGHT, not 394x138"
window_texts | grep -qx '  client: 394x138' || fail "Windows' client area is not 394x138"

xwd -id "$window" -silent | convert xwd:- "$scratch/grid.ppm"
[ -z "${SHOTS:-}" ] || convert "$scratch/grid.ppm" "$SHOTS/windows-grid.png"
near() { # near RRGGBB RRGGBB: within 24 in each channel, as a JPEG keeps a flat colour
    python3 -c 'import sys; a, b = (bytes.fromhex(v) for v in sys.argv[1:]); sys.exit(max(abs(x - y) for x, y in zip(a, b)) > 24)' "$1" "$2"
}
check_colour() { # check_colour X,Y RRGGBB WHAT
    local got
    got=$(python3 "$here/pixels.py" "$scratch/grid.ppm" "$1")
    near "$got" "$2" || fail "$3 at ($1) is #$got, not #$2"
}
# Cell (column, row) at (195 column + 2, 67 row + 2); a picture's corners,
# and what lies just beyond it: no green of the parts past 192x64.
check_colour 2,2 d02020 "Red's logo"
check_colour 193,65 d02020 "Red's logo, its last shown pixel"
check_colour 197,2 2040d0 "Blue's logo"
check_colour 388,65 2040d0 "Blue's logo, its last shown pixel"
check_colour 197,69 d02020 "Local's logo (Red's, fetched once)"
for point in 194,30 100,66 195,30 390,135; do
    got=$(python3 "$here/pixels.py" "$scratch/grid.ppm" "$point")
    ! near "$got" 20c020 || fail "a logo's part beyond 192x64 is shown at ($point)"
done
# Gone's tile: one colour with its name on it, none of its logo's.
read -r colours tile < <(python3 "$here/pixels.py" "$scratch/grid.ppm" --box 2,69,192,64 | paste -s -d ' ')
[ "$colours" -ge 2 ] || fail "Gone's tile shows no name (one colour, #$tile)"
! near "$tile" d0d020 && ! near "$tile" d02020 || fail "Gone's cell shows a logo colour, #$tile"

# The same update from the Linux edition, against the same server.
mkdir -p "$scratch/linux/work" "$scratch/linux/program" "$scratch/linux/runtime"
chmod 700 "$scratch/linux/runtime"
cp "$linux_quelmor" "$scratch/linux/program/quelmor"
cp "$scratch/work/distribute.url" "$scratch/linux/work/"
(
    cd "$scratch/linux/work"
    export HOME=$scratch/linux XDG_CONFIG_HOME=$scratch/linux/config \
        XDG_CACHE_HOME=$scratch/linux/cache XDG_RUNTIME_DIR=$scratch/linux/runtime \
        QT_QPA_PLATFORM=offscreen QUELMOR_PLAYER=true
    exec "$scratch/linux/program/quelmor" >"$scratch/linux.log" 2>&1
) &
linux=$!
for _ in $(seq 200); do
    [ "$(requests)" -ge 5 ] && break
    sleep 0.1
done
sleep 0.5
kill "$linux"
wait "$linux" || true
linux=
[ "$(requests)" -eq 5 ] || fail "the Linux edition made $(requests) requests, not 5"
if ! diff <(sort "$scratch/requests.windows") <(sort "$scratch/requests") >/dev/null; then
    echo "--- Windows:" >&2
    sort "$scratch/requests.windows" | xxd -r -p | cat -A >&2
    echo "--- Linux:" >&2
    sort "$scratch/requests" | xxd -r -p | cat -A >&2
    fail "the request bytes differ from the Linux edition's"
fi
grep -q "^$(printf 'GET /quelmor.dig HTTP/1.0\r\n' | xxd -p)" "$scratch/requests.windows" ||
    fail "no request for the digest text"

# A click on Blue: the stand-in gets the address as its one argument.
xdotool mousemove --window "$window" 290 30 click 1
await "wmplayer.exe's start" test -s "$scratch/player/wmplayer.log"
sleep 0.5
arguments=$(sed -n 2p "$scratch/player/wmplayer.log")
[ "$arguments" = "[$quoted]" ] || fail "wmplayer.exe was given $arguments, not [$quoted] ($(head -n 1 "$scratch/player/wmplayer.log"))"

# A click on Local: a warning, and no player.
xdotool mousemove --window "$window" 290 100 click 1
await "the warning" bash -c "wine '$window_texts_exe' 2>/dev/null | grep -q 'could not be played'"
window_texts | grep -q '“Local” could not be played: its stream address is not a network address' ||
    fail "no warning naming Local: $(window_texts)"
sleep 0.5
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^quelmor$' | tail -n 1)"
xdotool key Return
sleep 1
[ "$(wc -l <"$scratch/player/wmplayer.log")" -eq 2 ] || fail "a file's address reached the player: $(cat "$scratch/player/wmplayer.log")"

xdotool windowfocus --sync "$window" key ctrl+q
await_launcher_end
[ "$status" -eq 0 ] || fail "closed with Ctrl+Q after the grid it ended with $status, not 0"

# A catalogue server that is down: the failure message, then 1 after Enter.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
settings "http://127.0.0.1:$closed" "Failure" >"$scratch/work/distribute.url"
start_launcher "$scratch/launcher-failure.log"
message="Unable to get control file from server. Please try again in a few minutes."
await "the failure message" bash -c "wine '$window_texts_exe' 2>/dev/null | grep -qF '$message'"
window_texts | grep -qx 'window: quelmor' || fail "the failure message's caption is not quelmor: $(window_texts)"
if [ -n "${SHOTS:-}" ]; then
    sleep 0.5
    xwd -id "$(xdotool search --onlyvisible --name '^quelmor$' | tail -n 1)" -silent |
        convert xwd:- "$SHOTS/windows-failure.png"
fi
# The box has the focus, as a user finds it; Enter presses its OK.
sleep 0.5
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^quelmor$' | tail -n 1)"
xdotool key Return
await_launcher_end
[ "$status" -eq 1 ] || fail "after the failure message it ended with $status, not 1"
grep -q "127.0.0.1:$closed/quelmor.dig: connection refused" "$scratch/launcher-failure.log" ||
    fail "the cause is not on the standard error: $(cat "$scratch/launcher-failure.log")"
echo "windows e2e: passed"
