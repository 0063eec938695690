#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer as a user runs it, under Wine in a prefix of the
# test's own, silently (/S):
#   - without /CATALOGUE, the programs land in %LOCALAPPDATA%\Programs\Quelmor, with the
#     Start-menu entry and the Add/Remove Programs entry, for this user only;
#   - /CATALOGUE=ADDRESS installs the settings served by a local server as
#     %APPDATA%\Quelmor\distribute.url; an address that serves none ends the
#     installer with status 3 and leaves the settings as they were;
#   - the uninstaller removes the programs, their logos, both entries, and
#     leaves the user's settings.
#   installer_e2e.sh SETUP_EXE     (KEEP=1 leaves its folder for a look)
set -euo pipefail

setup=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "installer test: $*" >&2
    exit 1
}

scratch= server=
cleanup() {
    exec 2>/dev/null
    [ -z "$scratch" ] || WINEPREFIX=$scratch/wine wineserver -k || true
    [ -z "$server" ] || kill "$server" || true
    wait || true
    [ -n "${KEEP:-}" ] || [ -z "$scratch" ] || rm -rf "$scratch"
}
trap cleanup EXIT
scratch=$(mktemp -d)
source "$here/../waiting.sh"

unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot </dev/null >/dev/null 2>&1 || fail "the Wine prefix could not be made"
wineserver -p </dev/null >/dev/null 2>&1 || true
# This user's folders, as Linux paths.
folder_of() { winepath -u "$(wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')" 2>/dev/null; }
local_app_data=$(folder_of LOCALAPPDATA)
app_data=$(folder_of APPDATA)
[ -d "$app_data" ] && [ -d "$local_app_data" ] || fail "no %APPDATA% ($app_data) or %LOCALAPPDATA% ($local_app_data)"
program=$local_app_data/Programs/Quelmor
shortcut="$app_data/Microsoft/Windows/Start Menu/Programs/Quelmor.lnk"
settings=$app_data/Quelmor/distribute.url
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelmor'

mkdir -p "$scratch/site"
python3 -m http.server --bind 127.0.0.1 --directory "$scratch/site" 0 >"$scratch/server.log" 2>&1 &
server=$!
await "the web server" grep -q "Serving HTTP" "$scratch/server.log"
port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$scratch/server.log" | head -n 1)
base=http://127.0.0.1:$port
printf '%s/quelmor.ctl\r\n%s/quelmor.dig\r\n%s/images/\r\n3\r\n2\r\nInstalled\r\n' \
    "$base" "$base" "$base" >"$scratch/site/distribute.url"

# Without a catalogue: the programs, and no settings.
status=0
wine "$setup" /S </dev/null >"$scratch/setup-plain.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the installer without a catalogue ended with $status"
[ -f "$program/quelmor.exe" ] || fail "quelmor.exe is not in $program"
[ ! -e "$settings" ] || fail "settings were installed without a catalogue: $(cat "$settings")"

# Again with the catalogue's address, as a publisher hands it out.
status=0
wine "$setup" /S "/CATALOGUE=$base/distribute.url" </dev/null >"$scratch/setup.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the installer ended with $status: $(cat "$scratch/setup.log")"
for file in quelmor.exe quelmor-digest.exe README.txt LICENSE.txt uninstall.exe; do
    [ -f "$program/$file" ] || fail "$file is not in $program: $(ls "$program" 2>&1)"
done
cmp -s "$program/quelmor.exe" "$(dirname "$setup")/$(basename "$setup" -setup.exe)/quelmor.exe" ||
    fail "the installed quelmor.exe is not the program folder's"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
grep -qa 'q.u.e.l.m.o.r...e.x.e\|quelmor\.exe' "$shortcut" || fail "the Start-menu entry does not lead to quelmor.exe"
cmp -s "$settings" "$scratch/site/distribute.url" || fail "the catalogue's settings are not installed: $(cat "$settings" 2>&1)"
wine reg query "$key" /v UninstallString </dev/null 2>/dev/null | grep -qi 'uninstall.exe' ||
    fail "no Add/Remove Programs entry"
wine reg query "$key" /v DisplayName </dev/null 2>/dev/null | grep -q 'Quelmor' ||
    fail "the Add/Remove Programs entry has no name"

# An address that serves no settings: status 3, and the settings stay.
status=0
wine "$setup" /S "/CATALOGUE=$base/missing.url" </dev/null >"$scratch/setup-bad.log" 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "with no settings at the address the installer ended with $status, not 3"
cmp -s "$settings" "$scratch/site/distribute.url" || fail "a failed install changed the settings"

# The uninstaller copies itself aside and ends at once; what it removes goes
# a moment later.
mkdir -p "$program/images"
echo logo >"$program/images/0123456789abcdef0123456789abcdef.jpg"
wine "$program/uninstall.exe" /S </dev/null >"$scratch/uninstall.log" 2>&1 ||
    fail "the uninstaller failed: $(cat "$scratch/uninstall.log")"
await "the uninstall" bash -c "! [ -e '$program' ]"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
! wine reg query "$key" </dev/null >/dev/null 2>&1 || fail "the Add/Remove Programs entry is still there"
[ -f "$settings" ] || fail "the uninstaller removed the user's settings"
echo "installer test: passed"
