#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition: quelmor.exe, quelmor-digest.exe and their tests,
# cross-built with Debian's MinGW-w64 for x86_64 and i686 (presets
# windows-x64 and windows-x86), the zips and installers of
# scripts/build-windows.sh, the tests run under Wine (with a virtual X server
# for the launcher's window, and the end-to-end test of quelmor.exe on an
# Xvfb of its own, e2e.windows), and the x86_64 installer tried under Wine.
# A 32-bit Wine is not installed, so the i686 launcher, installer and the
# Windows layer's tests are built and checked, not run. Every program must
# import Windows' own DLLs only. In CI (CI=true) compiler warnings are errors.
# Each part tells its time, as the whole CI has a budget.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools \
    wine wine64 googletest python3 nsis zip imagemagick xvfb x11-utils xdotool
jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = true ]; then
    werror=ON
fi

took() {
    echo "-- took $((SECONDS - $1)) s"
}

echo "== the edition as handed out: programs, zips and installers (scripts/build-windows.sh)"
start=$SECONDS
bash scripts/build-windows.sh
took "$start"

echo "== the Linux launcher, whose request bytes the Windows edition's must equal"
# Built already when scripts/test.sh ran first, as in CI.
[ -f build-release/build.ninja ] || cmake --preset release -DQUELMOR_WERROR="$werror" >/dev/null
cmake --build --preset release -j "$jobs" --target quelmor

echo "== Windows x86_64 build (MinGW-w64)"
cmake --preset windows-x64 -DQUELMOR_WERROR="$werror" >/dev/null
start=$SECONDS
cmake --build --preset windows-x64 -j "$jobs"
took "$start"

echo "== Windows i686 build (MinGW-w64; the libraries, the launcher and the Windows layer's tests, not run)"
start=$SECONDS
cmake --preset windows-x86 -DQUELMOR_WERROR="$werror" >/dev/null
start=$SECONDS
cmake --build --preset windows-x86 -j "$jobs"
took "$start"

echo "== the programs import Windows' own DLLs only"
# The C and C++ runtimes are linked in (-static): a program that needed
# MinGW's DLLs (libstdc++, libwinpthread, libgcc) would not start elsewhere.
source scripts/windows-dlls.sh
checked=0
for build in build-windows-x64:x86_64 build-windows-x86:i686; do
    folder=${build%%:*}
    while IFS= read -r -d '' program; do
        check_windows_dlls "$program" "${build##*:}" || exit 1
        checked=$((checked + 1))
    done < <(find "$folder/bin" "$folder/tests" -name '*.exe' -print0)
done
echo "$checked programs checked"

echo "== tests under Wine (x86_64)"
# A prefix of the build's own; one wineserver for the whole run, and the
# prefix made (some 15 s the first time) before the tests, so no test pays for
# it. Wine's own processes get none of the tests' output to hold open. The
# launcher's window gets a virtual X server of its own, started before Wine
# so that every Wine process of the run knows it; no desktop of the user's
# shows the tests' windows.
unset WAYLAND_DISPLAY
display=""
for number in $(seq 90 130); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        display=":$number"
        break
    fi
done
if [ -z "$display" ]; then
    echo "test-windows: no free X display number for Xvfb" >&2
    exit 1
fi
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset </dev/null >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display" WINEPREFIX="$PWD/build-windows-x64/wine" WINEDEBUG=-all
# A program that crashes ends, as the test's failure, rather than waiting in
# Wine's debugger for someone to close its window.
export WINEDLLOVERRIDES="winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
start=$SECONDS
wineserver -p </dev/null >/dev/null 2>&1 &
trap 'wineserver -k || true; kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
wine wineboot </dev/null >/dev/null 2>&1
start=$SECONDS
ctest --preset windows-x64 -j "$jobs"
took "$start"

echo "== the installer under Wine (x86_64)"
start=$SECONDS
bash tests/e2e/windows/installer_e2e.sh build-windows/Quelmor-*-windows-x86_64-setup.exe
took "$start"
