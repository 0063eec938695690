# SPDX-License-Identifier: GPL-3.0-or-later
# The portable folders include only the C++ standard library, Beast's parser
# (boost/), the test framework (in tests), and each other: no Qt, no POSIX,
# no Win32, so that they build for every platform. Each platform's own code
# lives in a linux/ or windows/ folder, which is not looked at.
#   cmake -DROOT=<folder> -DFOLDERS="a;b;..." -P check_includes.cmake
# Folders are relative to ROOT; "name/*" looks at the files directly in a
# folder, "name" at its subfolders too (but linux/ and windows/).

cmake_minimum_required(VERSION 3.25)

set(standard_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution expected filesystem format forward_list fstream functional
    future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
    map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
    ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
    stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
    type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
    version)
# The project's own portable folders, as their headers are included (the
# portable tests' folders have the same names as the folders they test).
set(portable_prefixes core/ digest/ http/ catalogue/ launcher/ platform/ support/)

set(offences "")
foreach(folder IN LISTS FOLDERS)
    if(folder MATCHES "/\\*$")
        string(REGEX REPLACE "/\\*$" "" folder "${folder}")
        file(GLOB files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    else()
        file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
        list(FILTER files EXCLUDE REGEX "/(linux|windows)/")
    endif()
    if(NOT files)
        message(FATAL_ERROR "check_includes: no sources in ${folder}")
    endif()
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "include[ \t]*<([^>]+)>")
                set(header "${CMAKE_MATCH_1}")
                if(header IN_LIST standard_headers OR header MATCHES "^boost/"
                   OR (header MATCHES "^(gtest|gmock)/" AND file MATCHES "/tests/"))
                    continue()
                endif()
            elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
                set(header "${CMAKE_MATCH_1}")
                set(portable FALSE)
                foreach(prefix IN LISTS portable_prefixes)
                    if(header MATCHES "^${prefix}" AND NOT header MATCHES "/(linux|windows)/")
                        set(portable TRUE)
                    endif()
                endforeach()
                if(portable)
                    continue()
                endif()
            endif()
            file(RELATIVE_PATH shown "${ROOT}" "${file}")
            string(STRIP "${line}" line)
            list(APPEND offences "${shown}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "not portable:\n  ${text}")
endif()
message(STATUS "portable: ${FOLDERS}")
