#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon's PNG sizes from Desktop/icons/kesmor.svg (needs rsvg-convert,
# from librsvg2-bin). The PNGs are committed, so building needs no renderer.
set -eu
cd "$(dirname "$0")/../Desktop/icons"
for size in 16 24 32 48 64 128 256 512; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" kesmor.svg -o "${size}x${size}/kesmor.png"
done
