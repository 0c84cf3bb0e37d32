#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures, builds and runs the whole test suite headless.
# Usage: tools/run-tests.sh [build-dir] [extra cmake arguments...]
# KESMOR_PRESET names the configure preset (CMakePresets.json; test unless told).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
[ $# -gt 0 ] && shift

JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# The preset turns the tests (and for test, the benchmarks) on whatever make
# run left in the cache; the arguments may turn them off again.
cmake --preset "${KESMOR_PRESET:-test}" -B "$BUILD_DIR" "$@" >/dev/null
# KESMOR_BUILD_TARGETS limits the build (the sanitizer passes need only some tests).
# shellcheck disable=SC2086
tools/progress.sh "Building the tests" \
    cmake --build "$BUILD_DIR" -j "$JOBS" ${KESMOR_BUILD_TARGETS:+--target $KESMOR_BUILD_TARGETS}

# A private runtime folder and a virtual display for the window tests.
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
export QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy

xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" ${KESMOR_CTEST_ARGS:-} \
    --no-tests=error
