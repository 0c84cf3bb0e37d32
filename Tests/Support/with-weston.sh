#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a native Wayland session of its own: a headless Weston
# on a private runtime folder, and no X display. The compositor draws with
# pixman, or with GL when KESMOR_WESTON_RENDERER is "gl".
# Usage: with-weston.sh <command> [arguments...]
set -u
RUNTIME=$(mktemp -d)
chmod 700 "$RUNTIME"
RENDERER=--use-pixman
[ "${KESMOR_WESTON_RENDERER:-pixman}" = gl ] && RENDERER=--use-gl
XDG_RUNTIME_DIR="$RUNTIME" weston --backend=headless-backend.so "$RENDERER" --socket=wayland-kesmor \
    --width=1600 --height=1000 --idle-time=0 --debug >"$RUNTIME/weston.log" 2>&1 &
WESTON=$!
trap 'kill "$WESTON" 2>/dev/null; wait "$WESTON" 2>/dev/null; rm -rf "$RUNTIME"' EXIT
i=0
while [ ! -S "$RUNTIME/wayland-kesmor" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
if [ ! -S "$RUNTIME/wayland-kesmor" ]; then
    echo "with-weston: the compositor did not start" >&2
    cat "$RUNTIME/weston.log" >&2
    exit 1
fi
env -u DISPLAY XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY=wayland-kesmor QT_QPA_PLATFORM=wayland "$@"
