#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end, as a player meets the game: install to a temporary prefix, start
# the installed program under a virtual display, press "NewMaze-Size3" where
# the button is on screen, check the picture, turn the maze by dragging, then
# close the window and expect exit status 0.
# With --installed, the program already installed (the Debian package's
# autopkgtest) on the display the caller gives (xvfb-run).
# Usage: run-e2e.sh BUILD_DIR | run-e2e.sh --installed PROGRAM
set -eu
PROGRAM=""
if [ "$1" = "--installed" ]; then PROGRAM=$2; else BUILD_DIR=$(cd "$1" && pwd); fi
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
PID=""; XVFB=""
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null || true
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "e2e: $*" >&2; exit 1; }

if [ -z "$PROGRAM" ]; then
    cmake --install "$BUILD_DIR" --prefix "$WORK/prefix" >/dev/null
    PROGRAM="$WORK/prefix/bin/kesmor"
    # The installed desktop entry names the program by its full path in the
    # prefix, which need not be on anyone's PATH: that program is what runs here.
    ENTRY="$WORK/prefix/share/applications/io.github.kesmor.kesmor.desktop"
    grep -qx "Exec=$PROGRAM" "$ENTRY" || fail "$ENTRY does not start $PROGRAM: $(grep '^Exec=' "$ENTRY")"
    # A display of our own, found free by Xvfb itself.
    Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
    XVFB=$!
    for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    DISPLAY=":$(cat "$WORK/display")"; export DISPLAY
fi
[ -n "${DISPLAY:-}" ] || fail "no display"

mkdir -m 700 "$WORK/runtime"
# A sanitizer build of the game is checked for memory errors here, not for the
# display libraries' leaks at exit.
env -u KESMOR_RESOURCE_DIR ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/config" \
    SDL_AUDIODRIVER=dummy LANGUAGE=en LANG=C.UTF-8 "$PROGRAM" >"$WORK/log" 2>&1 &
PID=$!

WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kesmor$' | head -n 1) \
    || fail "no game window appeared"
[ "$(readlink "/proc/$PID/exe")" = "$(readlink -f "$PROGRAM")" ] || fail "the window is not $PROGRAM's"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"  # X Y WIDTH HEIGHT
# The game view is square beside the 352-point panel; above both, the menu bar.
SIDE=$((WIDTH - 352))
MENU=$((HEIGHT - SIDE))
[ "$SIDE" -gt 200 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"

# "NewMaze-Size3" is the second button: 288 x 32, tops 20 and 56 below the panel's top.
xdotool mousemove $((X + SIDE + 176)) $((Y + MENU + 72)) click 1
# The maze spins from the start, and some of its turns shade the white walls:
# look a few times before giving up.
FOUND=""
for _ in 1 2 3 4 5 6 7 8; do
    sleep 0.7
    import -window root "$WORK/maze.png"
    if /usr/bin/python3 "$HERE/check-picture.py" maze "$WORK/maze.png" $((X + 10)) \
        $((Y + MENU + 10)) $((SIDE - 20)) $((SIDE - 20)); then
        FOUND=yes
        break
    fi
done
[ -n "$FOUND" ] || fail "no maze in the view after pressing NewMaze-Size3"

# A click without motion stops the spin; then the picture stays still.
CORNER_X=$((X + 20)); CORNER_Y=$((Y + MENU + 20))
xdotool mousemove "$CORNER_X" "$CORNER_Y" mousedown 1 mouseup 1
sleep 0.5
import -window root "$WORK/still1.png"
sleep 0.5
import -window root "$WORK/still2.png"
/usr/bin/python3 "$HERE/check-picture.py" same "$WORK/still1.png" "$WORK/still2.png" $X $((Y + MENU)) \
    "$SIDE" "$SIDE" || fail "the maze moved while at rest"

# A drag from the corner across the view turns the maze.
xdotool mousemove "$CORNER_X" "$CORNER_Y" mousedown 1
for STEP in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((CORNER_X + STEP * SIDE / 20)) $((CORNER_Y + STEP * SIDE / 40))
    sleep 0.03
done
xdotool mouseup 1
sleep 0.7
import -window root "$WORK/turned.png"
/usr/bin/python3 "$HERE/check-picture.py" differ "$WORK/still2.png" "$WORK/turned.png" $X $((Y + MENU)) \
    "$SIDE" "$SIDE" || fail "dragging did not turn the maze"

# Under heavy load the first close request is now and then dropped before it
# reaches the window (as a window manager's close button may be); a player
# would press it again, and so does this test, once.
/usr/bin/python3 "$HERE/close-window.py" "$WINDOW"
STATUS=0
for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PID" 2>/dev/null; then
    echo "e2e: the first close request was not answered; asking again" >&2
    /usr/bin/python3 "$HERE/close-window.py" "$WINDOW"
fi
for _ in $(seq 200); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PID" 2>/dev/null; then
    cat "$WORK/log" >&2
    command -v gdb >/dev/null && gdb -p "$PID" -batch -ex 'thread apply all bt 12' >&2 2>/dev/null
    fail "the program did not end within 30 s of its window closing"
fi
wait "$PID" || STATUS=$?
PID=""
[ "$STATUS" -eq 0 ] || { cat "$WORK/log" >&2; fail "exit status $STATUS"; }
echo "e2e: passed"
