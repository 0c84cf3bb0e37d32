#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program with one kind of resource file missing at a time, under a
# display of its own: a dictionary, each shader, the sounds, a help page.
# Each case must show its defined alert (compared with the same alert shown
# by alert_probe through the program's presenter) or its quiet fallback,
# must not crash, and what is left must keep working.
# Usage: run-hardening.sh KESMOR ALERT_PROBE RESOURCE_DIR
set -eu
KESMOR=$1
PROBE=$2
RESOURCES=$3
HERE=$(cd "$(dirname "$0")" && pwd)
E2E="$HERE/../e2e"
WORK=$(mktemp -d)
PID=""; XVFB=""; CASE="setup"
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null || true
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "hardening [$CASE]: $*" >&2
    [ -f "$WORK/$CASE.log" ] && cat "$WORK/$CASE.log" >&2
    exit 1
}

Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$WORK/display")"; export DISPLAY
mkdir -m 700 "$WORK/runtime"
# A sanitizer build is checked for memory errors, not for the display
# libraries' leaks at exit.
export ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/config"
export SDL_AUDIODRIVER=dummy LANGUAGE=en LANG=C.UTF-8
unset LC_ALL LC_MESSAGES  # English is the language asked for, whatever the caller's

MESSAGE="Couldn't get file contents as NSData in GetPathContents()"

# The process's top-level windows on screen, one id a line (menus included).
windows_of() { xdotool search --onlyvisible --maxdepth 1 --pid "$1" 2>/dev/null || true; }
count_of() { windows_of "$1" | wc -l; }

# Waits up to $3 seconds until process $1 shows exactly $2 windows.
wait_for_windows() {
    for _ in $(seq $(($3 * 10))); do
        [ "$(count_of "$1")" -eq "$2" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds for a window named exactly $1; prints its id.
wait_for_name() {
    for _ in $(seq $(($2 * 10))); do
        theWindow=$(xdotool search --onlyvisible --maxdepth 1 --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$theWindow" ] && { echo "$theWindow"; return 0; }
        sleep 0.1
    done
    return 1
}

# A window's picture, taken with the window focused as a user would see it.
grab() {
    xdotool windowfocus --sync "$1"
    sleep 0.5
    import -window "$1" "$2"
}

# True when two pictures are the same size and identical pixel for pixel.
same_picture() {
    theCount=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [ "$theCount" = "0" ]
}

# The alert that the program's presenter shows for title $1 and message $2.
reference_alert() {
    "$PROBE" "$1" "$2" >"$WORK/probe.log" 2>&1 &
    theProbe=$!
    wait_for_windows "$theProbe" 1 20 || { cat "$WORK/probe.log" >&2; fail "no reference alert"; }
    grab "$(windows_of "$theProbe")" "$3"
    xdotool key Return
    wait "$theProbe" || fail "the reference alert did not end cleanly"
}

# Starts the program on the resource folder $1 with the log $WORK/$CASE.log.
start_game() {
    KESMOR_RESOURCE_DIR="$1" "$KESMOR" >"$WORK/$CASE.log" 2>&1 &
    PID=$!
}

# Of the process's windows, prints the one whose picture is the alert $1.
# Fails unless exactly one window is that alert.
the_alert() {
    theReference=$(basename "$1" .png)
    theMatches=""
    for theWindow in $(windows_of "$PID"); do
        grab "$theWindow" "$WORK/window.png"
        same_picture "$WORK/window.png" "$1" && theMatches="$theMatches $theWindow"
    done
    # shellcheck disable=SC2086  # one word a window
    set -- $theMatches
    [ $# -eq 1 ] || fail "expected one window showing the $theReference, found $#"
    echo "$1"
}

# Waits until window $1 of the program is off the screen.
wait_until_gone() {
    for _ in $(seq 100); do
        windows_of "$PID" | grep -qx "$1" || return 0
        sleep 0.1
    done
    fail "window $1 stayed on screen"
}

# The game window: the one top-level window of the program that remains.
the_game_window() {
    wait_for_windows "$PID" 1 30 || fail "expected the game window alone, found $(count_of "$PID")"
    windows_of "$PID"
}

# Presses "NewMaze-Size3" and checks that a maze is drawn.
make_a_maze() {
    eval "$(xdotool getwindowgeometry --shell "$1")"  # X Y WIDTH HEIGHT
    SIDE=$((WIDTH - 352)); MENU=$((HEIGHT - SIDE))
    [ "$SIDE" -gt 200 ] || fail "unexpected window size ${WIDTH}x${HEIGHT}"
    xdotool mousemove $((X + SIDE + 176)) $((Y + MENU + 72)) click 1
    sleep 1.5
    # Seen edge-on, the box's walls are shaded rather than white; the maze
    # still spins from its start, so a later picture shows them.
    for _ in 1 2 3 4 5 6; do
        import -window root "$WORK/maze.png"
        /usr/bin/python3 "$E2E/check-picture.py" maze "$WORK/maze.png" $((X + 10)) \
            $((Y + MENU + 10)) $((SIDE - 20)) $((SIDE - 20)) >/dev/null && return 0
        sleep 0.7
    done
    fail "no maze after pressing NewMaze-Size3"
}

# Picks item $2 (0 is the first) of the Help menu, the third in the menu bar
# of window $1 (after the application menu and the Game menu).
pick_help_item() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + 12)) $((Y + 8)) click 1
    sleep 0.5
    xdotool key Right
    sleep 0.5
    xdotool key Right
    sleep 0.5
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
    sleep 1
}

# Waits for the program's end; fails unless its status is $1 and it reported no memory error.
expect_exit() {
    for _ in $(seq 150); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$PID" 2>/dev/null && fail "the program did not end"
    theStatus=0
    wait "$PID" || theStatus=$?
    PID=""
    [ "$theStatus" -eq "$1" ] || fail "exit status $theStatus, expected $1"
    if grep -q -E "ERROR: AddressSanitizer|runtime error:|terminate called" "$WORK/$CASE.log"; then
        fail "the program reported a fault"
    fi
}

# Closes the game window and expects a clean end.
# Under heavy load a first close request is now and then dropped before it
# reaches the window; like a player, ask once more.
close_and_expect_success() {
    /usr/bin/python3 "$E2E/close-window.py" "$1"
    for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$PID" 2>/dev/null && /usr/bin/python3 "$E2E/close-window.py" "$1"
    expect_exit 0
}

# A copy of the resources without the files named (relative paths).
broken_copy() {
    rm -rf "$WORK/resources"
    cp -R "$RESOURCES" "$WORK/resources"
    for theFile in "$@"; do
        [ -f "$WORK/resources/$theFile" ] || fail "no $theFile to take away"
        rm "$WORK/resources/$theFile"
    done
}

reference_alert "Internal error in SetCurrentLanguage()" "$MESSAGE" "$WORK/language-alert.png"
reference_alert "OpenGL Setup Error" "$MESSAGE" "$WORK/setup-alert.png"

# A missing dictionary: one alert, then the window with placeholder texts,
# which still makes mazes.
CASE=dictionary
broken_copy Languages/Kesmor-en.txt
start_game "$WORK/resources"
wait_for_windows "$PID" 1 30 || fail "no alert before the window"
ALERT=$(the_alert "$WORK/language-alert.png") || exit 1
xdotool windowfocus --sync "$ALERT" key Return
wait_until_gone "$ALERT"
WINDOW=$(the_game_window) || exit 1
[ "$(xdotool getwindowname "$WINDOW")" = "<text not found>" ] || fail "the window title was found"
sleep 2
[ "$(count_of "$PID")" -eq 1 ] || fail "a second alert"
make_a_maze "$WINDOW"
close_and_expect_success "$WINDOW"
echo "hardening: dictionary: one alert, placeholder texts, mazes still made"

# A missing shader, each in turn: exactly one setup alert, then status 1.
for SHADER in Kesmor-HueBlend.vs Kesmor-HueBlend.fs Kesmor-Color.vs Kesmor-Color.fs; do
    CASE="shader $SHADER"
    broken_copy "Shaders/$SHADER"
    start_game "$WORK/resources"
    wait_for_windows "$PID" 2 30 || fail "expected the window and one alert"
    ALERT=$(the_alert "$WORK/setup-alert.png") || exit 1
    xdotool windowfocus --sync "$ALERT" key Return
    expect_exit 1
    echo "hardening: $SHADER: one setup alert, exit status 1"
done

# Missing sounds: no alert at all, and the game plays on.
CASE=sounds
broken_copy Sounds/MazeSolved.mid Sounds/SilenceToPrestartMIDI.mid
start_game "$WORK/resources"
WINDOW=$(wait_for_name Kesmor 30) || fail "no game window"
sleep 2
[ "$(count_of "$PID")" -eq 1 ] || fail "an alert for a missing sound"
make_a_maze "$WINDOW"
close_and_expect_success "$WINDOW"
echo "hardening: sounds: no alert, mazes still made"

# A missing help page: the panel shows an empty page under the page's title,
# with no alert; the other pages and the game still work.
CASE="help page"
broken_copy Help/KesmorHelp-en.html
start_game "$WORK/resources"
WINDOW=$(wait_for_name Kesmor 30) || fail "no game window"
sleep 1
pick_help_item "$WINDOW" 1
PANEL=$(wait_for_name Contact 10) || fail "no help panel for Contact"
import -window "$PANEL" "$WORK/contact.png"
[ "$(convert "$WORK/contact.png" -shave 4x4 -format %k info:)" -gt 16 ] || fail "the Contact page is empty"
pick_help_item "$WINDOW" 0
[ "$(xdotool getwindowname "$PANEL")" = "Kesmor Help" ] || fail "the panel's title did not change"
import -window "$PANEL" "$WORK/missing.png"
[ "$(convert "$WORK/missing.png" -shave 4x4 -format %k info:)" -eq 1 ] \
    || fail "the panel still shows a page for the missing file"
[ "$(count_of "$PID")" -eq 2 ] || fail "an alert for a missing help page"
make_a_maze "$WINDOW"
close_and_expect_success "$WINDOW"
echo "hardening: help page: empty page titled Kesmor Help, no alert, mazes still made"

echo "hardening: passed"
