#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Formats the figures that performance-report.sh gathered into one table.

Usage: format-performance-report.py OUTPUT_DIR CORES
Reads the benchmark programs' JSON and the window programs' lines there.
"""
import json
import os
import re
import statistics
import sys

OUT, CORES = sys.argv[1], int(sys.argv[2])
THREADS = tuple(sorted({2, CORES}))


def read(name):
    path = os.path.join(OUT, name)
    return open(path, encoding="utf-8").read() if os.path.exists(path) else ""


def benchmarks(name):
    text = read(name)
    try:
        data = json.loads(text)
    except ValueError:
        return {}, {}
    return {b["name"]: b for b in data.get("benchmarks", [])}, data.get("context", {})


def milliseconds(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
    return entry["real_time"] * scale


def numbers(pattern, text):
    return [float(m) for m in re.findall(pattern, text)]


def median(values):
    return statistics.median(values) if values else None


def fmt(value, pattern, missing="-"):
    return format(value, pattern) if value is not None else missing


render = {t: benchmarks(f"render_{t}.out")[0] for t in THREADS}
context = benchmarks(f"render_{CORES}.out")[1]
capture = {t: benchmarks(f"capture_{t}.out")[0] for t in THREADS}
spin = {t: read(f"spin_{t}.out") for t in THREADS}

cpu_model = ""
for line in read("/proc/cpuinfo").splitlines():
    if line.startswith("model name"):
        cpu_model = line.split(":", 1)[1].strip()
        break
mesa = os.popen("dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null").read().strip()
load = context.get("load_avg", [None])[0]

print()
print("Kesmor performance report")
print(f"Machine: {CORES} cores ({cpu_model}); Mesa {mesa or '?'} llvmpipe, software GL;"
      f" load average {fmt(load, '.1f')} when the rendering benchmarks started")
print(f"Threads: 2 = LP_NUM_THREADS=2 (two rasterizer threads, like a two-core machine);"
      f" {CORES} = all cores")
print()

# Launch.
game = {t: median(numbers(r"launch to first frame\s+([\d.]+) s", read(f"launch_{t}.out")))
        for t in THREADS}
bare = {t: median(numbers(r"launch to first frame\s+([\d.]+) s", read(f"bare_{t}.out")))
        for t in THREADS}
print("Launch to first frame, median of 3       " + "".join(f"{'threads ' + str(t):>14}" for t in THREADS))
print("  game window                            " + "".join(f"{fmt(game[t], '.3f') + ' s':>14}" for t in THREADS))
print("  bare Qt GL window                      " + "".join(f"{fmt(bare[t], '.3f') + ' s':>14}" for t in THREADS))
ratios = [game[t] / bare[t] if game[t] and bare[t] else None for t in THREADS]
print("  game / bare                            " + "".join(f"{fmt(r, '.2f') + ' x':>14}" for r in ratios)
      + "    goal: < 0.5 s and < 1.5 x")
print()

# Spinning.
print("Spinning maze            frames per second              RenderFrame  window CPU   game's own CPU")
print("  size  view pixels  threads  window  RenderFrame  floor  vs floor     % of a core  per frame")
own = {}
for name, entry in render[CORES].items():
    m = re.match(r"BM_RenderFrameOwnWork/(\d)$", name)
    if m:
        own[int(m.group(1))] = milliseconds(entry) * 1000.0
for pixels in (1024, 2048):
    for size in (2, 3, 4):
        for t in THREADS:
            pair = render[t].get(f"BM_GameBesideFloor/{size}/{pixels}/manual_time", {})
            frame, floor = pair.get("game_ms"), pair.get("floor_ms")
            m = re.search(rf"spinning\s+size {size}\s+{pixels} x {pixels}\s+px\s+([\d.]+) frames per "
                          rf"second\s+CPU\s+([\d.]+) %", spin[t])
            window_fps, window_cpu = (float(m.group(1)), float(m.group(2))) if m else (None, None)
            frame_fps = 1000.0 / frame if frame else None
            floor_fps = 1000.0 / floor if floor else None
            versus = 100.0 * (frame / floor - 1.0) if frame and floor else None
            print(f"  {size:4d}  {pixels:4d} x {pixels:<4d}  {t:7d}  {fmt(window_fps, '6.1f'):>6}"
                  f"  {fmt(frame_fps, '11.1f'):>11}  {fmt(floor_fps, '5.1f'):>5}"
                  f"  {fmt(versus, '+7.1f') + ' %':>9}  {fmt(window_cpu, '9.0f'):>11}"
                  f"  {fmt(own.get(size), '8.1f') + ' us':>12}")
print("  window: the game's window under Xvfb; RenderFrame and floor: the headless context, 4x"
      " multisampling,")
print("  frames drawn in turn; vs floor: how much longer RenderFrame's frame takes than the floor's;")
print("  floor: the same picture in five instanced draws; own CPU: RenderFrame with every GL call"
      " stubbed.")
print("  goals: RenderFrame within 10 % of the floor; own CPU under 500 us for size 4; window"
      " within 10 % of RenderFrame")
state = {}
for name, entry in render[CORES].items():
    m = re.match(r"BM_RenderFrameStateCalls/(\d)$", name)
    if m:
        state[int(m.group(1))] = milliseconds(entry) * 1000.0
if state:
    print("  game's CPU per frame with the driver's uniform and state calls (draws stubbed): "
          + ", ".join(f"size {s} {state[s]:.0f} us" for s in sorted(state)))
print()

# Rest.
m = re.search(r"maze at rest: CPU\s+([\d.]+) % of one core over (\d+) s \((\d+) frames\)",
              read("rest.out"))
if m:
    print(f"Maze at rest (size 4, whole process, {m.group(2)} s): {float(m.group(1)):.2f} % of one"
          f" core, {m.group(3)} frames drawn    goal: < 1 %")
else:
    print("Maze at rest: not measured")
print()

# Capture.
print("4096 x 4096 capture to TIFF (off-screen 4x multisampled frame, read back, flipped, LZW)")
two_cores = read("two_cores.out").strip() or "?"
for t, label in ((CORES, f"all {CORES} cores"),
                 (2, f"two cores (taskset {two_cores}, LP_NUM_THREADS=2)"))[:len(THREADS)]:
    entry = next((e for n, e in capture[t].items() if n.startswith("BM_Capture4096WithTIFF")), None)
    if entry:
        print(f"  {label:44s} {milliseconds(entry) / 1000.0:6.2f} s   peak memory"
              f" {entry.get('peak_rss_MiB', 0):6.0f} MiB   TIFF {entry.get('tiff_MiB', 0):.1f} MiB")
    else:
        print(f"  {label:44s} not measured")
print("  goals: under 1.5 s on two threads, under 1.2 GiB peak memory")
print()

# Drags.
print("Mouse drag to the end of the frame that shows it (size-4 maze, 1024 x 1024 view)")
for t in THREADS:
    parts = []
    for kind in ("isolated", "continuous"):
        m = re.search(rf"drag to frame\s+{kind}\s+\d+ x \d+\s+px\s+median\s+([\d.]+) ms\s+max\s+"
                      rf"([\d.]+) ms", spin[t])
        parts.append(f"{kind} median {float(m.group(1)):6.1f} ms, max {float(m.group(2)):6.1f} ms"
                     if m else f"{kind} not measured")
    m = re.search(r"spinning\s+size 4\s+1024 x 1024\s+px\s+([\d.]+) frames per second", spin[t])
    frame = f"; a frame takes {1000.0 / float(m.group(1)):.0f} ms" if m and float(m.group(1)) else ""
    print(f"  threads {t:>2}: " + "; ".join(parts) + frame)
print("  isolated: single moves at every phase of the display link; continuous: a move every 8 ms")
print("  goal: a mouse event waits at most one frame (so at most about two frame times in all)")
print()
