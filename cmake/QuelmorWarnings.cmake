# Our own code builds with a long warning list, and every warning is an error.
function(quelmor_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
        -Wcast-align -Wunused -Woverloaded-virtual -Werror)
    # 8-bit catalogue text and Unicode display text never mix by accident.
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
        QT_NO_CAST_FROM_BYTEARRAY)
endfunction()
