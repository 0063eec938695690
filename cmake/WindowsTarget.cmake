# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows the programs are built for, and how its headers are used.
#
# Windows 7's API (0x0601) is all the platform layer calls, so any later
# Windows runs it; UNICODE makes every call without a suffix the wide one,
# so no text ever goes through the ANSI code page. MinGW's binutils mark the
# programs for address randomisation and no-execute data by default, which is
# what the Linux build's hardening flags give there.
add_compile_definitions(
    _WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
