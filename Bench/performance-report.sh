#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints this machine's performance table: launch to first frame beside a
# bare Qt GL window; the spinning frame rate of each maze size at 1024 and
# 2048 device pixels, on two rasterizer threads and on all cores, in the real
# window and on the headless context beside the floor renderer, with the
# game's own CPU work per frame; the window's spinning frame beside the floor
# and the pulse frame; the CPU use of the first maze pulsing and of a maze at
# rest, each thread's wakeups at rest, the memory at rest on each SoundFont
# found, and the first sound after the rest; a 4096 × 4096 capture to TIFF
# (time and peak memory); and the time from a mouse-drag event to the frame
# that shows it, and from an arrow key to its frame; a new maze's slow spin
# paced beside the same spin drawn every refresh; the display server's CPU
# beside the game's. Then one line per goal: the figure, the goal, met or not.
# Takes about five minutes.
#
# Usage: Bench/performance-report.sh [Release build directory]
#        (make bench and make perf-report build one and run this)
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build-release}" && pwd)
BENCH="$BUILD/bench"
for p in bench_render window_timing bare_window; do
    [ -x "$BENCH/$p" ] || { echo "performance_report: $BENCH/$p is missing; build first" >&2; exit 1; }
done

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT INT TERM
mkdir -m 0700 "$OUT/runtime"
export XDG_RUNTIME_DIR="$OUT/runtime" SDL_AUDIODRIVER=dummy
export KESMOR_RESOURCE_DIR="${KESMOR_RESOURCE_DIR:-$BUILD/bin/Resources}"
# Qt's notes about the runtime folder and the like are not figures.
export QT_LOGGING_RULES="*.debug=false;qt.qpa.*=false"
CORES=$(nproc)
THREADS=2
[ "$CORES" -eq 2 ] || THREADS="2 $CORES"
export CORES THREADS

say() { printf '  %s\n' "$*" >&2; }
# run NAME COMMAND...: standard output to NAME.out; a failure is told, and
# its figures show as "-" in the table.
run() {
    theName=$1
    shift
    if ! "$@" >"$OUT/$theName.out" 2>"$OUT/$theName.err"; then
        echo "performance_report: $theName failed:" >&2
        tail -n 5 "$OUT/$theName.err" >&2
    fi
}

# Headless rendering. Mesa's software rasterizer reads LP_NUM_THREADS when a
# context is made, so each thread count is a process of its own.
# RenderFrame and the floor in turn, so both meet the same load.
FRAMES='^BM_GameBesideFloor/'
for t in $THREADS; do
    say "rendering benchmarks, LP_NUM_THREADS=$t"
    theFilter=$FRAMES
    [ "$t" -ne "$CORES" ] || theFilter="$FRAMES|^BM_RenderFrameOwnWork/|^BM_RenderFrameStateCalls/"
    run "render_$t" env LP_NUM_THREADS="$t" "$BENCH/bench_render" --benchmark_format=json \
        --benchmark_min_time=2 --benchmark_filter="$theFilter"
    # The window's frame beside the floor, three times for the spread (a
    # build without it measures nothing here).
    theFilter='^BM_SpinningBesideFloor/'
    [ "$t" -ne "$CORES" ] || theFilter="$theFilter|^BM_PulseFrame/"
    run "window_frame_$t" env LP_NUM_THREADS="$t" "$BENCH/bench_render" --benchmark_format=json \
        --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_filter="$theFilter"
done

# The two cores that were idlest over half a second, for the two-core capture:
# on a shared machine a fixed pair may be the busy one.
IdleCores() {
    grep '^cpu[0-9]' /proc/stat >"$OUT/stat1"
    sleep 0.5
    grep '^cpu[0-9]' /proc/stat >"$OUT/stat2"
    paste -d ' ' "$OUT/stat1" "$OUT/stat2" | awk '{ n = NF / 2; print $(n + 5) - $5, substr($1, 4) }' |
        sort -rn | head -n 2 | awk '{ printf "%s%s", (NR > 1 ? "," : ""), $2 }'
}

# A process that only captures, so its peak memory is the capture's. On two
# cores the TIFF encoder's threads follow the usable cores as well.
say "4096 x 4096 capture to TIFF"
CAPTURE='--benchmark_format=json --benchmark_filter=^BM_Capture4096WithTIFF'
# shellcheck disable=SC2086
run "capture_$CORES" env LP_NUM_THREADS="$CORES" "$BENCH/bench_render" $CAPTURE
TWO_CORES=$(IdleCores)
echo "$TWO_CORES" >"$OUT/two_cores.out"
# shellcheck disable=SC2086
run capture_2 env LP_NUM_THREADS=2 taskset -c "$TWO_CORES" "$BENCH/bench_render" $CAPTURE

# Inside xvfb-run: the virtual display's server, whose CPU the window
# programs read beside their own (KESMOR_SERVER_PID).
SERVER='for p in /proc/[0-9]*; do
        if tr "\\0" " " 2>/dev/null <"$p/cmdline" | grep -q "^Xvfb $DISPLAY "; then
            KESMOR_SERVER_PID=${p#/proc/}
            export KESMOR_SERVER_PID
        fi
    done'
export SERVER

# The real window. Launch and rest on the usual 1600 × 900 screen (the window
# opens zoomed to it): four launches each, the very first start of the run
# apart, the others warm; then the first maze pulsing, the rest, and the
# memory at rest on each SoundFont there is.
say "launch, pulse and rest, under a virtual display"
export XDG_CONFIG_HOME="$OUT/config"
SOUNDFONTS=""
for f in /usr/share/sounds/sf2/FluidR3_GM.sf2 /usr/share/sounds/sf2/TimGM6mb.sf2; do
    [ ! -f "$f" ] || SOUNDFONTS="$SOUNDFONTS $f"
done
export SOUNDFONTS
readlink -f /usr/share/sounds/sf2/default-GM.sf2 >"$OUT/default_soundfont.out" 2>/dev/null || true
run window_launch xvfb-run -a -s "-screen 0 1600x900x24" sh -ec '
    eval "$SERVER"
    # A first start on an account that has never run it: no shaders cached.
    mkdir -p "$1/fresh_cache_game" "$1/fresh_cache_bare"
    MESA_SHADER_CACHE_DIR="$1/fresh_cache_game" LP_NUM_THREADS=2 "$0/window_timing" --rest 0 \
        --sizes none >"$1/first_start.out"
    MESA_SHADER_CACHE_DIR="$1/fresh_cache_bare" LP_NUM_THREADS=2 "$0/bare_window" \
        >"$1/first_bare.out"
    for t in $THREADS; do
        for i in 1 2 3 4; do
            LP_NUM_THREADS=$t "$0/bare_window" >>"$1/bare_$t.out"
            LP_NUM_THREADS=$t "$0/window_timing" --rest 0 --sizes none >>"$1/launch_$t.out"
        done
    done
    LP_NUM_THREADS=$CORES "$0/window_timing" --pulse 10 --rest 30 --sizes none >"$1/rest.out"
    # The pulse wakes every rasterizer thread: on fewer threads as well.
    for t in $THREADS; do
        [ "$t" -eq "$CORES" ] ||
            LP_NUM_THREADS=$t "$0/window_timing" --pulse 10 --rest 0 --sizes none >"$1/pulse_$t.out"
    done
    for f in $SOUNDFONTS; do
        LP_NUM_THREADS=$CORES "$0/window_timing" --rest 3 --sizes none --soundfont "$f" \
            >>"$1/memory.out"
    done
' "$BENCH" "$OUT"

# Spinning and dragging at set view sizes need a screen that holds them.
say "spinning and dragging in the window, under a virtual display"
run window_spin xvfb-run -a -s "-screen 0 2560x2304x24" sh -ec '
    eval "$SERVER"
    for t in $THREADS; do
        LP_NUM_THREADS=$t "$0/window_timing" --rest 0 --spin 3 --sizes 2,3,4 \
            --pixels 1024,2048 --drags --slow-spin 5 >"$1/spin_$t.out"
    done
' "$BENCH" "$OUT"

# KESMOR_PERF_KEEP names a folder that keeps the raw figures, to compare runs.
[ -z "${KESMOR_PERF_KEEP:-}" ] || { mkdir -p "$KESMOR_PERF_KEEP" && cp -r "$OUT/." "$KESMOR_PERF_KEEP"; }
python3 "$HERE/format-performance-report.py" "$OUT" "$CORES"
