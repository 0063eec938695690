# The one place that sets the warning flags, for everything built here: the
# launcher, the tools, the tests, the benchmarks and the fuzz targets. Warnings
# stop the build only when asked (CI does), so that no user's or packager's
# build fails on a compiler's new or mistaken warning.
option(QUELMOR_WERROR "Treat compiler warnings as errors" OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${QUELMOR_WERROR})

add_compile_options(
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual)

# 8-bit catalogue text and Unicode display text never mix by accident.
add_compile_definitions(
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY)
