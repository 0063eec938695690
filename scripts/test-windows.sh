#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition: quelmor.exe, quelmor-digest.exe and their tests,
# cross-built with Debian's MinGW-w64 for x86_64 and i686 (presets
# windows-x64 and windows-x86), the zips and installers of
# scripts/build-windows.sh, the tests run under Wine with the end-to-end test
# of quelmor.exe on Xvfb (e2e.windows), and the x86_64 installer tried under
# Wine. A 32-bit Wine is not installed, so the i686 tests and installer are
# built and checked, not run. Every program must import Windows' own DLLs
# only. In CI (CI=true) compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools \
    wine wine64 googletest python3 nsis zip imagemagick xvfb x11-utils xdotool
jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = true ]; then
    werror=ON
fi

echo "== the edition as handed out: programs, zips and installers (scripts/build-windows.sh)"
bash scripts/build-windows.sh

echo "== the Linux launcher, whose request bytes the Windows edition's must equal"
# Built already when scripts/test.sh ran first, as in CI.
[ -f build-release/build.ninja ] || cmake --preset release -DQUELMOR_WERROR="$werror" >/dev/null
cmake --build --preset release -j "$jobs" --target quelmor

echo "== Windows x86_64 build (MinGW-w64)"
cmake --preset windows-x64 -DQUELMOR_WERROR="$werror" >/dev/null
cmake --build --preset windows-x64 -j "$jobs"

echo "== Windows i686 build (MinGW-w64; built and checked, not run)"
cmake --preset windows-x86 -DQUELMOR_WERROR="$werror" >/dev/null
cmake --build --preset windows-x86 -j "$jobs"

echo "== the programs import Windows' own DLLs only"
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
# it. Wine's own processes get none of the tests' output to hold open. No
# display: the tests' windows are message-only.
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$PWD/build-windows-x64/wine" WINEDEBUG=-all
wineserver -p </dev/null >/dev/null 2>&1 &
trap 'wineserver -k || true' EXIT
wine wineboot </dev/null >/dev/null 2>&1
ctest --preset windows-x64 -j "$jobs"

echo "== the installer under Wine (x86_64)"
bash tests/e2e/windows/installer_e2e.sh build-windows/Quelmor-*-windows-x86_64-setup.exe
