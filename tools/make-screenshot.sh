#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshot from a real run of the game under a virtual
# display: a new 3×3×3×3 maze, captured after it has turned a little.
# Usage: tools/make-screenshot.sh [BUILD_DIR]   (writes docs/screenshot.png)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
WORK=$(mktemp -d)
PID=""; XVFB=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null; rm -rf "$WORK"' EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$WORK/display")"; export DISPLAY

mkdir -m 700 "$WORK/runtime"
XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=dummy LANGUAGE=en \
    KESMOR_RESOURCE_DIR="$PWD/$BUILD_DIR/bin/Resources" "$BUILD_DIR/bin/kesmor" >/dev/null 2>&1 &
PID=$!
WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kesmor$' | head -n 1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
SIDE=$((WIDTH - 352)); MENU=$((HEIGHT - SIDE))
xdotool mousemove $((X + SIDE + 176)) $((Y + MENU + 72)) click 1   # "NewMaze-Size3"
sleep 3
mkdir -p docs
import -window "$WINDOW" docs/screenshot.png
echo "wrote docs/screenshot.png"
