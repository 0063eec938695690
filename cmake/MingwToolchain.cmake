# SPDX-License-Identifier: GPL-3.0-or-later
# What both MinGW-w64 toolchain files share; QUELMOR_MINGW_TRIPLE names the
# target. The -posix compilers, since only they have std::thread; the C and
# C++ runtimes linked in (-static), so a program imports Windows' own DLLs
# only and runs from any folder.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${QUELMOR_MINGW_TRIPLE}")

set(CMAKE_C_COMPILER ${QUELMOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELMOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELMOR_MINGW_TRIPLE}-windres)

# Libraries and headers come from the target's tree only: the host's
# /usr/include never comes on a MinGW path.
set(CMAKE_FIND_ROOT_PATH /usr/${QUELMOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
