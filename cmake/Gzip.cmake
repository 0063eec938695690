# SPDX-License-Identifier: GPL-3.0-or-later
# quelmor_gzip(INPUT OUTPUT): a build step that compresses INPUT into OUTPUT
# as Debian wants its manual pages and changelogs, at the highest level and
# without the file's name and time in the header (-n), so that every build of
# the same sources makes the same bytes. The caller makes OUTPUT part of a
# target.
find_program(QUELMOR_GZIP gzip REQUIRED)

function(quelmor_gzip input output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "\"$0\" -9n -c \"$1\" >\"$2\"" ${QUELMOR_GZIP} ${input} ${output}
        DEPENDS ${input}
        COMMENT "Compressing ${output}"
        VERBATIM)
endfunction()
