# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced: check_windows_dlls PROGRAM ARCH fails unless the Windows program is
# built for ARCH (x86_64 or i686) and imports only DLLs that every Windows
# has, so it runs from a bare folder.
windows_system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|ole32|oleaut32|windowscodecs|ws2_32|secur32|crypt32|advapi32|winhttp|uxtheme|dwmapi|msvcrt)\.dll$'

check_windows_dlls() {
    local program=$1 arch=$2 format dll
    case $arch in
    x86_64) format=pei-x86-64 ;;
    i686) format=pei-i386 ;;
    *) echo "check_windows_dlls: unknown architecture $arch" >&2; return 1 ;;
    esac
    if ! x86_64-w64-mingw32-objdump -f "$program" | grep -q "file format $format\$"; then
        echo "$program is not $format" >&2
        return 1
    fi
    for dll in $(x86_64-w64-mingw32-objdump -p "$program" |
                 awk '/DLL Name:/ { print tolower($3) }'); do
        if ! [[ $dll =~ $windows_system_dlls ]]; then
            echo "$program imports $dll, which Windows does not have" >&2
            return 1
        fi
    done
}
