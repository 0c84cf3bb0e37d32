#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The first maze's pulse on each way the window can reach the screen: Qt's
# X11 window with GLX and with EGL under a virtual display, and the native
# Wayland window under a headless Weston drawing with pixman and with GL.
# Each line: platform, the game's and the display server's CPU (% of one
# core, user + system) and the frames drawn. The platforms take turns, ROUNDS
# times, so that each meets the same load.
#
# Usage: Bench/pulse-by-platform.sh [Release build directory] [seconds] [rounds]
#        (LP_NUM_THREADS sets the rasterizer's threads, 2 by default)
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build-release}" && pwd)
SECONDS_EACH=${2:-20}
ROUNDS=${3:-3}
[ -x "$BUILD/bench/window_timing" ] || { echo "pulse-by-platform: build window_timing first" >&2; exit 1; }

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT INT TERM
chmod 700 "$OUT"
export XDG_RUNTIME_DIR="$OUT" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$OUT/config"
export KESMOR_RESOURCE_DIR="${KESMOR_RESOURCE_DIR:-$BUILD/bin/Resources}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}" QT_LOGGING_RULES="*.debug=false;qt.qpa.*=false"
PULSE="'$BUILD/bench/window_timing' --pulse $SECONDS_EACH --rest 0 --sizes none"

# The window_timing lines as one: platform, game %, server %, frames.
Line() {
    awk -v p="$1" '/pulsing first maze: CPU/ { g = $5; f = $13; gsub(/[(]/, "", f) }
        /pulsing first maze: server/ { s = $5 }
        END { printf "%-14s game %6s %%  server %6s %%  frames %s\n", p, g, s, f }'
}

OnX11() {
    # shellcheck disable=SC2016 # expanded by the shell inside the display
    QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=$1 xvfb-run -a -s "-screen 0 1600x900x24 -nolisten tcp" \
        sh -c 'for p in /proc/[0-9]*; do
                   if tr "\0" " " 2>/dev/null <"$p/cmdline" | grep -q "^Xvfb $DISPLAY "; then
                       KESMOR_SERVER_PID=${p#/proc/}; export KESMOR_SERVER_PID; fi
               done
               '"$PULSE" 2>"$OUT/err" | Line "$2"
}

OnWeston() {
    rm -f "$OUT/wayland-pulse"
    weston --backend=headless-backend.so "--use-$1" --socket=wayland-pulse --width=1600 --height=900 \
        --idle-time=0 >"$OUT/weston.log" 2>&1 &
    theWeston=$!
    i=0
    while [ ! -S "$OUT/wayland-pulse" ] && [ $i -lt 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    env -u DISPLAY KESMOR_SERVER_PID=$theWeston WAYLAND_DISPLAY=wayland-pulse QT_QPA_PLATFORM=wayland \
        sh -c "$PULSE" 2>"$OUT/err" | Line "$2"
    kill "$theWeston"
    wait "$theWeston" 2>/dev/null || true
}

r=0
while [ $r -lt "$ROUNDS" ]; do
    OnX11 xcb_glx glx
    OnX11 xcb_egl egl-x11
    OnWeston pixman weston-pixman
    OnWeston gl weston-gl
    r=$((r + 1))
done
