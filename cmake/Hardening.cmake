# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian builds its own packages with: what dpkg-buildflags gives
# with hardening=+all on Debian 12 (position-independent programs are GCC's
# and clang's default there). Release and RelWithDebInfo builds, the package's
# included, get them; the sanitizer and fuzz builds do not, since their checks
# already watch the stack and the buffers, and fortified library calls would
# hide overflows from AddressSanitizer's own, more precise reports.
option(QUELMOR_HARDENING "Build Release and RelWithDebInfo with Debian's hardening flags" ON)

if(QUELMOR_HARDENING AND NOT QUELMOR_SANITIZE AND NOT QUELMOR_FUZZ)
    set(hardened_config $<CONFIG:Release,RelWithDebInfo>)
    add_compile_options(
        # Fortified library calls need optimisation, which both build types
        # have. A compiler that defines the macro itself is overridden rather
        # than warned about.
        $<${hardened_config}:-U_FORTIFY_SOURCE>
        $<${hardened_config}:-D_FORTIFY_SOURCE=2>
        $<${hardened_config}:-fstack-protector-strong>
        $<${hardened_config}:-Wformat>
        $<${hardened_config}:-Werror=format-security>)
    # Relocations resolved at load time and made read-only after: no writable
    # offset table for an overflow to aim at.
    add_link_options(
        $<${hardened_config}:LINKER:-z,relro>
        $<${hardened_config}:LINKER:-z,now>)
    unset(hardened_config)
endif()

# Whether this build's programs are hardened, for the package tests to hold
# them to it.
if(QUELMOR_HARDENING AND NOT QUELMOR_SANITIZE AND NOT QUELMOR_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    set(QUELMOR_HARDENED ON)
else()
    set(QUELMOR_HARDENED OFF)
endif()
