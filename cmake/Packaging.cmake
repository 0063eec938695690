# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made from a build tree with `cpack -G DEB`. It holds what
# `cmake --install` installs, under /usr: the three programs, their manual
# pages, the menu entry, the icons and the AppStream metadata, and the copyright
# file and changelog every Debian package carries (packaging/). Checked with
# lintian by the package tests.

set(CPACK_PACKAGE_NAME quelmor)
set(CPACK_PACKAGE_VENDOR "Quelmor")
set(CPACK_PACKAGE_CONTACT "${QUELMOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher for media stations, chosen by their logos")
# Lines as dpkg shows them, each under 80 characters; CPack indents them as the
# control file's extended description wants.
set(CPACK_PACKAGE_DESCRIPTION "\
Quelmor brings a station catalogue that a publisher keeps on a web server up
to date at every start, shows the station logos as a grid in one window, and
starts a media player on the stream of the station whose logo is clicked.

The publisher's tools that make such a catalogue, quelmor-publish and
quelmor-digest, come with it.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# Installed where the distribution's own packages go, so that the menu, man and
# AppStream find the files without further setup.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are whatever the programs are linked against, as
# dpkg-shlibdeps reads them from the binaries: the Qt 6 and libjpeg packages
# of the Debian release the package is built on, at the versions it needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What a station plays in when nothing else is chosen (the launcher looks for
# mpv and VLC first, else asks xdg-open), and Qt's Wayland platform, without
# which the launcher runs through XWayland on a Wayland desktop. Each is
# installed by default, and each can be left out.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mpv | vlc, xdg-utils, qt6-wayland")
# quelmor_0.0.1_amd64.deb: name, version and architecture as Debian writes them.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The control files with the permissions Debian's policy asks for, whatever
# the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A release build carries no debug information, but the dev build's
# RelWithDebInfo does: it is no use in an installed program.
set(CPACK_STRIP_FILES ON)

include(CPack)
