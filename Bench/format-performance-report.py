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
# Xvfb's screens report 60 Hz, the rate the display link keeps.
REFRESH = 60.0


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
print("Launch to first frame, median of 4       " + "".join(f"{'threads ' + str(t):>14}" for t in THREADS))
print("  game window                            " + "".join(f"{fmt(game[t], '.3f') + ' s':>14}" for t in THREADS))
print("  bare Qt GL window                      " + "".join(f"{fmt(bare[t], '.3f') + ' s':>14}" for t in THREADS))
ratios = [game[t] / bare[t] if game[t] and bare[t] else None for t in THREADS]
print("  game / bare                            " + "".join(f"{fmt(r, '.2f') + ' x':>14}" for r in ratios)
      + "    goal: < 0.5 s and < 1.5 x")
launches = {t: numbers(r"launch to first frame\s+([\d.]+) s", read(f"launch_{t}.out")) for t in THREADS}
# The script runs each bare window just before a game window: pairs, each
# under the same load.
bares = {t: numbers(r"launch to first frame\s+([\d.]+) s", read(f"bare_{t}.out")) for t in THREADS}
pair_ratios = [median([g / b for g, b in zip(launches[t], bares[t]) if b]) if launches[t] else None
               for t in THREADS]
print("  game / bare, median of the pair ratios " + "".join(f"{fmt(r, '.2f') + ' x':>14}" for r in pair_ratios))
game_cpu = {t: median(numbers(r"CPU to first frame\s+([\d.]+) s", read(f"launch_{t}.out"))) for t in THREADS}
bare_cpu = {t: median(numbers(r"CPU to first frame\s+([\d.]+) s", read(f"bare_{t}.out"))) for t in THREADS}
print("  CPU seconds to first frame, game/bare  " + "".join(
    f"{fmt(game_cpu[t], '.3f') + '/' + fmt(bare_cpu[t], '.3f'):>14}" for t in THREADS))
print("  game window, fastest to slowest        " + "".join(
    f"{(fmt(min(launches[t]), '.3f') + '-' + fmt(max(launches[t]), '.3f')) if launches[t] else '-':>14}"
    for t in THREADS))
first_game = median(numbers(r"launch to first frame\s+([\d.]+) s", read("first_start.out")))
first_bare = median(numbers(r"launch to first frame\s+([\d.]+) s", read("first_bare.out")))
print(f"  very first start (empty shader cache, threads 2): game {fmt(first_game, '.3f')} s,"
      f" bare window {fmt(first_bare, '.3f')} s")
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
print("4096 x 4096 capture to TIFF (off-screen 4x multisampled strips, read back top row first, LZW while drawing)")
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

# The goals of the performance issue, one line each: figure, goal, met or not.
def verdict(value, limit, at_least=False):
    if value is None:
        return "not measured"
    return "met" if (value >= limit if at_least else value <= limit) else "not met"


def spread(values, pattern):
    if not values:
        return "-"
    return f"median {format(median(values), pattern)}, {format(min(values), pattern)}-{format(max(values), pattern)}"


def repetitions(entries, name, counter):
    return [e[counter] for n, e in entries.items()
            if n.startswith(name) and e.get("run_type") == "iteration" and counter in e]


def all_benchmarks(name):
    text = read(name)
    try:
        data = json.loads(text)
    except ValueError:
        return {}
    result = {}
    for i, b in enumerate(data.get("benchmarks", [])):
        result[f"{b['name']}#{i}"] = b
    return result


print("Goals (figure - goal - verdict)")
window_frame = {t: all_benchmarks(f"window_frame_{t}.out") for t in THREADS}
for pixels in (1024, 2048):
    for t in THREADS:
        values = repetitions(window_frame[t], f"BM_SpinningBesideFloor/4/{pixels}/", "floor_vs_game")
        light = repetitions(window_frame[t], f"BM_SpinningBesideFloor/4/{pixels}/", "light")
        m = median(values)
        # The window's own rate under Xvfb beside the headless floor, in the same run.
        w = re.search(rf"spinning\s+size 4\s+{pixels} x {pixels}\s+px\s+([\d.]+) frames per second", spin[t])
        floor = render[t].get(f"BM_GameBesideFloor/4/{pixels}/manual_time", {}).get("floor_ms")
        window_ratio = float(w.group(1)) * floor / 1000.0 if w and floor else None
        # Judged on the window: 3.5 x the floor, or the display's rate where that is above it.
        window_fps = float(w.group(1)) if w else None
        at_refresh = window_fps is not None and window_fps >= 0.95 * REFRESH
        print(f"  1 spinning size-4 maze, {pixels}^2, threads {t:>2}: the window {fmt(window_ratio, '.2f')} x"
              f" the floor's frame rate ({fmt(window_fps, '.1f')} frames per second); headless"
              f" {fmt(m, '.2f')} x ({spread(values, '.2f')} over {len(values)} runs; light frames"
              f" {fmt(median(light), '.0%')}) - goal >= 3.5 x or the display's {REFRESH:.0f} Hz - "
              + ("met (at the display's rate)" if at_refresh else verdict(window_ratio, 3.5, True)))

# A new maze left alone: its slow spin paced beside the same spin drawn every refresh.
for pixels in (1024, 2048):
    for t in THREADS:
        found = {}
        for kind in ("every", "paced"):
            m = re.search(rf"slow spin {kind}\s+size 4\s+{pixels} x {pixels}\s+px\s+([\d.]+) frames per"
                          rf" second\s+CPU\s+([\d.]+) % of one core\s+server\s+([\d.-]+) %\s+motion a"
                          rf" frame median\s+([\d.]+) max\s+([\d.]+) px", spin[t])
            found[kind] = [float(g) for g in m.groups()] if m else None
        every, paced = found["every"], found["paced"]
        if not every or not paced:
            print(f"  1 slow spin of a new maze, {pixels}^2, threads {t:>2}: not measured")
            continue
        ratio = (paced[1] + max(paced[2], 0)) / (every[1] + max(every[2], 0)) if every[1] else None
        # The CPU goal is set at 1024^2. At 2048^2 the spin already moves about
        # 1.2 px a refresh, so no pace within 1.5 px could save 60 % of the frames.
        cpu_goal = (f"goal <= 0.4 x - {verdict(ratio, 0.4)}" if pixels == 1024
                    else "no CPU goal at this size")
        print(f"  1 slow spin of a new maze, {pixels}^2, threads {t:>2}: {paced[0]:.1f} frames per second,"
              f" CPU {paced[1]:.1f} % + server {paced[2]:.1f} % against {every[1]:.1f} % + {every[2]:.1f} %"
              f" every refresh ({every[0]:.1f} frames per second) = {fmt(ratio, '.2f')} x - {cpu_goal};"
              f" motion a frame median {paced[3]:.2f}, max {paced[4]:.2f} px"
              f" - goal <= 1.5 px - {verdict(paced[4], 1.5)}")

rest = read("rest.out")
pulse_ms = repetitions(window_frame[CORES], "BM_PulseFrame/4/1024", "real_time")
# The pulse on fewer threads has a run of its own; on all cores it opens the rest's run.
for t in THREADS:
    m = re.search(r"pulsing first maze: CPU\s+([\d.]+) % of one core over (\d+) s \((\d+) frames\)",
                  rest if t == CORES else read(f"pulse_{t}.out"))
    pulse = float(m.group(1)) if m else None
    server = re.search(r"pulsing first maze: server\s+([\d.]+) %",
                       rest if t == CORES else read(f"pulse_{t}.out"))
    server = float(server.group(1)) if server else None
    both = pulse + server if pulse is not None and server is not None else None
    headless = f"; a pulse frame headless {spread(pulse_ms, '.1f')} ms" if t == CORES else ""
    print(f"  2 first maze pulsing, threads {t:>2}: the game {fmt(pulse, '.1f')} % + the display server"
          f" {fmt(server, '.1f')} % of one core over {m.group(2) if m else '-'} s"
          f" ({m.group(3) if m else '-'} frames{headless}) - goal <= 10 % together - {verdict(both, 10.0)}")

m = re.search(r"maze at rest: CPU\s+([\d.]+) % of one core over (\d+) s \((\d+) frames\)", rest)
rest_cpu = float(m.group(1)) if m else None
windows = re.findall(r"rest window \d+: CPU\s+([\d.]+) % of one core,\s+([\d.]+) wakeups", rest)
print(f"  3 maze at rest, whole process: {fmt(rest_cpu, '.3f')} % of one core over"
      f" {m.group(2) if m else '-'} s, {m.group(3) if m else '-'} frames ({spread([float(w[0]) for w in windows], '.3f')}"
      f" % over 10-s windows) - goal <= 0.1 % - {verdict(rest_cpu, 0.1)}")
m = re.search(r"maze at rest: wakeups\s+([\d.]+) per second, all (\d+) threads", rest)
wakeups = float(m.group(1)) if m else None
threads = re.findall(r"rest thread  (.+?)\s+([\d.]+) wakeups per second", rest)
busiest = ", ".join(f"{name.strip()} {float(rate):.2f}" for name, rate in
                    sorted(threads, key=lambda x: -float(x[1]))[:4]) or "none awake"
print(f"  3 maze at rest, wakeups of all {m.group(2) if m else '-'} threads: {fmt(wakeups, '.2f')} per second"
      f" ({spread([float(w[1]) for w in windows], '.2f')} over 10-s windows; {busiest})"
      f" - goal <= 1 per second - {verdict(wakeups, 1.0)}")
latencies = numbers(r"sound after rest\s+([\d.]+) ms", rest)
print(f"  3 first sound after the rest, PlaySound to its first sample: {spread(latencies, '.1f')} ms over"
      f" {len(latencies)} sounds (SDL's dummy driver) - goal <= 20 ms - "
      f"{verdict(median(latencies), 20.0) if latencies else 'not measured'}")

for t in THREADS:
    r = game[t] / bare[t] if game[t] and bare[t] else None
    print(f"  4 first frame, threads {t:>2}, warm starts: game {fmt(game[t], '.3f')} s / bare"
          f" {fmt(bare[t], '.3f')} s = {fmt(r, '.2f')} x - goal <= 1.5 x - {verdict(r, 1.5)}")
r = first_game / first_bare if first_game and first_bare else None
print(f"  4 very first start (empty shader cache): game {fmt(first_game, '.3f')} s / bare"
      f" {fmt(first_bare, '.3f')} s = {fmt(r, '.2f')} x - reported, no goal")

memory = re.findall(r"memory at rest\s+([\d.]+) MB resident \(SoundFont (.+)\)", read("memory.out"))
default = read("default_soundfont.out").strip()
m = re.search(r"memory at rest\s+([\d.]+) MB resident", rest)
if m:
    memory.append((m.group(1), f"the system's, {default or '?'}, after the rest"))
for value, font in memory:
    print(f"  5 memory at rest, SoundFont {font}: {float(value):.0f} MB - goal <= 220 MB -"
          f" {verdict(float(value), 220.0)}")
for t, label in ((CORES, f"all {CORES} cores"), (2, "two cores"))[:len(THREADS)]:
    entry = next((e for n, e in capture[t].items() if n.startswith("BM_Capture4096WithTIFF")), None)
    above = entry.get("peak_above_start_MiB") if entry else None
    seconds = milliseconds(entry) / 1000.0 if entry else None
    whole = f" (the whole process {entry.get('peak_rss_MiB', 0):.0f} MiB)" if entry else ""
    print(f"  5 4096^2 capture, {label}: peak {fmt(above, '.0f')} MiB above the state before it{whole}"
          f" - goal <= 512 MiB - {verdict(above, 512.0)}; {fmt(seconds, '.2f')} s"
          + (f" - goal <= 1.5 s - {verdict(seconds, 1.5)}" if t == 2 else " - no goal on all cores"))
for t in THREADS:
    m = re.search(r"key to frame\s+\d+ x \d+\s+px\s+median\s+([\d.]+) ms\s+max\s+([\d.]+) ms", spin[t])
    f = re.search(r"spinning\s+size 4\s+1024 x 1024\s+px\s+([\d.]+) frames per second", spin[t])
    frame = 1000.0 / float(f.group(1)) if f and float(f.group(1)) else None
    key_max = float(m.group(2)) if m else None
    print(f"  6 arrow key to the frame that shows it, 1024^2, threads {t:>2}: median"
          f" {m.group(1) if m else '-'} ms, max {fmt(key_max, '.1f')} ms; a frame takes {fmt(frame, '.0f')} ms"
          f" - goal max <= a frame + 5 ms - {verdict(key_max, frame + 5.0) if frame else 'not measured'}")
print()
