# SPDX-License-Identifier: GPL-3.0-or-later
# quelmor_install_program(TARGET): installs a program into bin. A stripped
# install (`cmake --install --strip`, and CPack's package) also drops the
# compiler's identification (.comment) and any bare .note section, as Debian's
# dh_strip does: they say only which compiler built the program, in every one
# of its copies.
include(GNUInstallDirs)

function(quelmor_install_program target)
    install(TARGETS ${target})
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(
                COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                        \"${installed}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endfunction()
