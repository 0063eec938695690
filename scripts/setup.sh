#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Quelmor needs to build, test and benchmark.
# Only what is missing is installed; apt-get update runs only then.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev            # Widgets, Network, Test
  libjpeg62-turbo-dev     # JPEG decoding of station logos
  libboost-dev            # Beast's HTTP response parser (header-only)
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libssl-dev              # reference digest for the benchmarks only
  clang                   # sanitizer and fuzz builds
  clang-format            # the formatting check of the tests
  dpkg-dev file           # cpack's Debian package: dpkg-shlibdeps, and file to find the programs in it
  appstream               # appstreamcli, the check of the AppStream metadata
  desktop-file-utils      # desktop-file-validate, the check of the menu entry
  lintian                 # Debian's checks of the package
  python3                 # the web server of the demo and of the package test (demo/serve.py)
  xvfb x11-utils          # an X server for the package test, and xwininfo to see its window
  x11-apps                # xwd, a grab of the screen for the end-to-end test to read pixels from
  mpv xdotool             # the real player, and clicks from outside, for the end-to-end test
  dbus-daemon             # a session bus of the task-bar test's own (dbus-daemon and session.conf)
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "setup: these packages are missing and this is not root: ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -q; then
  echo "setup: apt-get update failed" >&2
  exit 1
fi
if ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "setup: could not install ${missing[*]}" >&2
  exit 1
fi
echo "setup: done"
