#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the icon's fixed sizes from quelmor.svg, for desktops and software
# centres that take no SVG. The PNGs are kept in the repository, so this runs
# only when the SVG changes; it needs rsvg-convert (Debian package
# librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "quelmor-$size.png" quelmor.svg
done
