#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the help pages' pictures of the level palettes through the game's own
# renderer on a headless OpenGL context (no display needed): the same
# 4×4×4×4 maze from a fixed seed, turned the same way, in the hues and in the
# colour-blind palette, 288 × 144 each.
# Usage: tools/make-help-pictures.sh [BUILD_DIR]
#   (writes Resources/Help/Images/levels-hues.png and levels-colour-blind.png)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake --preset test -B "$BUILD_DIR" >/dev/null
fi
cmake --build "$BUILD_DIR" --target make_help_pictures >/dev/null
KESMOR_RESOURCE_DIR="$PWD/$BUILD_DIR/bin/Resources" \
    "$BUILD_DIR/bin/make_help_pictures" Resources/Help/Images
