# SPDX-License-Identifier: GPL-3.0-or-later
# The one place that sets the warning flags, for everything built here: the
# launcher, the tools, the tests, the benchmarks and the fuzz targets. Warnings
# stop the build only when asked (CI does), so that no user's or packager's
# build fails on a compiler's new or mistaken warning.
option(QUELMOR_WERROR "Treat compiler warnings as errors" OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${QUELMOR_WERROR})

add_compile_options(
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual)

# GCC 12 at -O3 reports overlapping copies inside std::string's operator+
# (a literal before a string) where there are none: GCC bug 105329, gone in
# GCC 13. On other compilers -Wrestrict stays on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()

# 8-bit catalogue text and Unicode display text never mix by accident.
add_compile_definitions(
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY)
