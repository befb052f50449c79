#!/usr/bin/env python3
"""Prints the benchmark figures as one table: figure, target, measured,
pass/fail. Exits 1 if any figure misses its target.

    python3 bench/table.py GRAPHICS.json WINDOW.json

GRAPHICS.json is Google Benchmark's JSON output of qv_bench (medians of
repetitions where there are any), WINDOW.json the output of
bench/window_bench.py.
"""

import json
import sys

REFRESH_MS = 16  # one refresh at 60 Hz, as the machine paces its frames


def load_benchmarks(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        kind = b.get("aggregate_name")
        if kind not in (None, "median"):
            continue
        name = b.get("run_name", b["name"])
        if kind is None and name in out:
            continue
        out[name] = b
    return out


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def main():
    g = load_benchmarks(sys.argv[1])
    with open(sys.argv[2]) as f:
        w = json.load(f)

    drag20 = g["BM_DragFrames/20/iterations:3"]
    drag4 = g["BM_DragFrames/4/iterations:3"]
    still = g["BM_StillFrames/iterations:3"]
    rows = []

    def row(figure, target, measured, ok):
        rows.append((figure, target, measured, "pass" if ok else "FAIL"))

    row("CPU while the menu waits (%g s)" % w["seconds"], "<= 1 % of a core",
        "%.2f %%" % w["menu_cpu_percent"], w["menu_cpu_percent"] <= 1.0)
    row("CPU in a game, pointer still, clock running (%g s)" % w["seconds"], "<= 2 % of a core",
        "%.2f %%" % w["game_cpu_percent"], w["game_cpu_percent"] <= 2.0)
    row("Drag, a move every 20 ms: frames per move", ">= 1 (every move shown)",
        "%.3f" % drag20["frames_per_move"], drag20["frames_per_move"] >= 1.0)
    for name, b in (("20", drag20), ("4", drag4)):
        row("Drag, a move every %s ms: move to frame showing it (machine time)" % name,
            "<= %d ms (one refresh)" % REFRESH_MS, "%d ms" % b["worst_latency_ms"],
            b["worst_latency_ms"] <= REFRESH_MS)
    row("Drag, a move every 4 ms: shortest time between frames", ">= %d ms (one per refresh)" % REFRESH_MS,
        "%d ms (%.1f frames per s)" % (drag4["min_frame_gap_ms"], drag4["frames_per_s"]),
        drag4["min_frame_gap_ms"] >= REFRESH_MS)
    row("Frames while nothing changes: menu", "0 per s", "%.1f per s" % still["menu_frames_per_s"],
        still["menu_frames_per_s"] == 0)
    row("Frames while nothing changes: game", "1 per s (the clock)",
        "%.1f per s" % still["game_frames_per_s"], still["game_frames_per_s"] <= 1.0)
    per_move = drag20["us_per_move"] / 1000.0
    for scale in (1, 2):
        present = w["present_ms_scale%d" % scale]
        total = per_move + present
        row("Drag step + window present at scale %d (CPU + display)" % scale,
            "<= %d ms (one refresh)" % REFRESH_MS,
            "%.3f + %.2f = %.2f ms" % (per_move, present, total), total <= REFRESH_MS)
    row("Start to first presented menu frame (median of %d)" % w["launches"], "<= 60 ms",
        "%.1f ms (%.1f-%.1f)" % (w["first_frame_ms"], w["first_frame_ms_min"], w["first_frame_ms_max"]),
        w["first_frame_ms"] <= 60.0)
    row("Peak resident memory", "<= 20 MB", "%.1f MB" % w["peak_rss_mb"], w["peak_rss_mb"] <= 20.0)
    row("Threads", "1", "%d" % w["threads"], w["threads"] == 1)
    for figure, name, target in (("Full-screen floodfill", "BM_FloodFillFullScreen", 2.0),
                                 ("Whole scroll_ylos redraw", "BM_ScrollYlos", 1.0),
                                 ("lauta6", "BM_Lauta6", 2.0)):
        t = ms(g[name])
        row(figure, "<= %g ms" % target, "%.2f ms" % t, t <= target)
    for figure, name in (("lauta (no target)", "BM_Lauta"),
                         ("Full-screen pattern floodfill + solid (no target)", "BM_FloodFillFullScreenPattern")):
        t = ms(g[name])
        rows.append((figure, "-", "%.2f ms" % t, "-"))

    head = ("figure", "target", "measured", "result")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(4)]
    line = "  ".join("%-*s" % (widths[i], head[i]) for i in range(4))
    print(line)
    print("  ".join("-" * widths[i] for i in range(4)))
    for r in rows:
        print("  ".join("%-*s" % (widths[i], r[i]) for i in range(4)))
    sys.exit(1 if any(r[3] == "FAIL" for r in rows) else 0)


if __name__ == "__main__":
    main()
