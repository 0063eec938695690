#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition as it is handed out, from a clean clone in one command:
# installs what is missing, cross-builds quelmor.exe and quelmor-digest.exe
# for x86_64 and i686 (presets windows-x64, windows-x86), checks that they
# import Windows' own DLLs only, and makes in build-windows/ for each
# architecture
#   Quelmor-VERSION-windows-ARCH/           the program folder
#   Quelmor-VERSION-windows-ARCH.zip        that folder zipped; a publisher
#                                           adds distribute.url beside the exe
#   Quelmor-VERSION-windows-ARCH-setup.exe  the per-user installer (nsis)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools \
    nsis zip
jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = true ]; then
    werror=ON
fi
version=$(sed -n 's/^project(Quelmor VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
released=$(sed -n 's/^set(QUELMOR_RELEASE_DATE \([0-9-]*\))/\1/p' CMakeLists.txt)
out=$PWD/build-windows
mkdir -p "$out"

# The C and C++ runtimes are linked in (-static): a program that needed
# MinGW's DLLs (libstdc++, libwinpthread, libgcc) would not start elsewhere.
source scripts/windows-dlls.sh

# A text for Windows' own editors: CR LF line ends.
crlf() { sed 's/\r*$/\r/' "$1"; }

for build in x86_64:windows-x64 i686:windows-x86; do
    arch=${build%%:*}
    preset=${build##*:}
    echo "== $arch: quelmor.exe and quelmor-digest.exe"
    cmake --preset "$preset" -DQUELMOR_WERROR="$werror" >/dev/null
    cmake --build --preset "$preset" -j "$jobs" --target quelmor quelmor-digest

    name=Quelmor-$version-windows-$arch
    folder=$out/$name
    rm -rf "$folder" "$out/$name.zip" "$out/$name-setup.exe"
    mkdir -p "$folder"
    cp "build-$preset/bin/quelmor.exe" "build-$preset/bin/quelmor-digest.exe" "$folder/"
    for program in "$folder"/*.exe; do
        check_windows_dlls "$program" "$arch"
    done
    sed -e "s/@VERSION@/$version/g" -e "s/@ARCH@/$arch/g" packaging/windows/README.txt.in |
        crlf /dev/stdin >"$folder/README.txt"
    crlf LICENSE >"$folder/LICENSE.txt"

    echo "== $arch: $name.zip"
    # The folder's files at the zip's top level, so that distribute.url goes
    # beside quelmor.exe wherever it is unpacked. The release's date on every
    # file, so the same build gives the same zip.
    touch -d "$released 00:00 UTC" "$folder"/*
    (cd "$folder" && TZ=UTC zip -q -X -D "$out/$name.zip" quelmor.exe quelmor-digest.exe \
        README.txt LICENSE.txt)

    echo "== $arch: $name-setup.exe"
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DARCH="$arch" -DFOLDER="$folder" \
        -DOUTFILE="$out/$name-setup.exe" packaging/windows/quelmor.nsi
done
echo "build-windows: made in $out:"
ls -1 "$out"
