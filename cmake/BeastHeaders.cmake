# SPDX-License-Identifier: GPL-3.0-or-later
# Beast's response parser for a cross-build, as the target Boost::headers that
# the Linux build finds with find_package: a folder of the build tree that
# holds nothing but a link to the system's Boost headers, so the target's
# compiler sees Boost and never the host's other headers in /usr/include.
set(QUELMOR_BOOST_HEADERS /usr/include/boost CACHE PATH "The Boost headers Beast comes from")
set(beast_root ${CMAKE_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${beast_root})
file(CREATE_LINK ${QUELMOR_BOOST_HEADERS} ${beast_root}/boost SYMBOLIC)
add_library(quelmor_boost_headers INTERFACE)
target_include_directories(quelmor_boost_headers SYSTEM INTERFACE ${beast_root})
add_library(Boost::headers ALIAS quelmor_boost_headers)
unset(beast_root)
