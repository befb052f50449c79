#!/usr/bin/env python3
"""Prints the benchmark figures as one table: figure, target, measured (with
its floor, measured in the same run), pass/fail. Exits 1 if any ratio or
count misses its target.

    python3 bench/table.py GRAPHICS.json WINDOW.json

GRAPHICS.json is Google Benchmark's JSON output of qv_bench (medians of
repetitions), WINDOW.json the output of bench/window_bench.py.
"""

import json
import sys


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


def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b["real_time"] * scale


def main():
    g = load_benchmarks(sys.argv[1])
    with open(sys.argv[2]) as f:
        w = json.load(f)
    rows = []

    def row(figure, target, measured, ok):
        rows.append((figure, target, measured, "pass" if ok else "FAIL"))

    wait = w["waiting"]
    floor = wait["floor"]
    for state in ("menu", "high-score page", "name entry"):
        s = wait[state]
        row("%s waiting %g s: wakeups/s" % (state, w["seconds"]), "<= 0.1",
            "%.2f (floor %.2f)" % (s["wakeups_per_s"], floor["wakeups_per_s"]), s["wakeups_per_s"] <= 0.1)
        row("%s waiting: system calls/s" % state, "<= 1",
            "%.2f (floor %.2f)" % (s["calls_per_s"], floor["calls_per_s"]), s["calls_per_s"] <= 1.0)
        extra = s["cpu_percent"] - floor["cpu_percent"]
        row("%s waiting: CPU above the floor" % state, "<= 0.02 % of a core",
            "%+.3f %% (%.3f vs %.3f)" % (extra, s["cpu_percent"], floor["cpu_percent"]), extra <= 0.02)
    s = wait["game"]
    row("game waiting %g s, clock running: wakeups/s" % w["seconds"], "<= 3",
        "%.2f (floor %.2f)" % (s["wakeups_per_s"], floor["wakeups_per_s"]), s["wakeups_per_s"] <= 3.0)
    row("game waiting, clock running: system calls/s", "<= 30",
        "%.1f (floor %.2f)" % (s["calls_per_s"], floor["calls_per_s"]), s["calls_per_s"] <= 30.0)
    rows.append(("game waiting, clock running: CPU (no target)", "-",
                 "%.3f %% (floor %.3f)" % (s["cpu_percent"], floor["cpu_percent"]), "-"))

    for how, e in w["exits"].items():
        r = e["game_ms"] / e["floor_ms"]
        row("%s -> exit, tables written (median of runs)" % how, "<= 2x the floor",
            "%.2fx (%.1f vs %.1f ms)" % (r, e["game_ms"], e["floor_ms"]), r <= 2.0)

    def info(figure, measured):
        rows.append((figure + " (no target)", "-", measured, "-"))

    for scale, p in sorted(w["present"].items()):
        r = p["BM_SdlPresentFull"] / p["BM_FloorPresentFull"]
        row("present, whole window, scale %s (least of runs)" % scale, "<= 2.5x a bare SDL present",
            "%.2fx (%.3f vs %.3f ms)" % (r, p["BM_SdlPresentFull"], p["BM_FloorPresentFull"]), r <= 2.5)
        info("  the same against a memcpy of its bytes",
             "%.1fx (%.3f ms)" % (p["BM_SdlPresentFull"] / p["BM_MemcpyWindow"], p["BM_MemcpyWindow"]))
        r = p["BM_SdlPresentDrag"] / p["BM_FloorPresentDrag"]
        row("present, a drag move, scale %s (least of runs)" % scale, "<= 2.5x a bare SDL present",
            "%.2fx (%.1f vs %.1f us)" % (r, p["BM_SdlPresentDrag"] * 1000, p["BM_FloorPresentDrag"] * 1000),
            r <= 2.5)
        info("  the same against a copy of its rectangle",
             "%.0fx (%.2f us)" % (p["BM_SdlPresentDrag"] / p["BM_MemcpyDragRect"], p["BM_MemcpyDragRect"] * 1000))
    for scale, d in sorted(w["drag"].items()):
        a = d["20"]
        row("drag, a move every 20 ms, scale %s: moves shown (or a later one)" % scale, "all",
            "%.1f %% (%.1f %% at their own place)" % (100 * a["shown"], 100 * a["exact"]), a["shown"] >= 1.0)
        row("drag, a move every 20 ms, scale %s: latency p90" % scale, "<= 17 ms",
            "%.1f ms (median %.1f)" % (a["p90_ms"], a["median_ms"]), a["p90_ms"] <= 17.0)
        b = d["4"]
        row("drag, a move every 4 ms, scale %s: frames/s" % scale, ">= 50",
            "%.1f" % b["frames_per_s"], b["frames_per_s"] >= 50.0)

    memset = us(g["BM_MemsetScreen"])
    for figure, name, limit in (("full-screen solid bar", "BM_BarFullScreen", 20),
                                ("full-screen flood fill", "BM_FloodFillFullScreen", 60)):
        r = us(g[name]) / memset
        row(figure, "<= %dx memset of the screen" % limit,
            "%.1fx (%.1f vs %.1f us)" % (r, us(g[name]), memset), r <= limit)

    r = w["first_frame_ms"] / w["floor_first_frame_ms"]
    row("start -> first frame (median of %d)" % w["launches"], "<= 1.7x the floor",
        "%.2fx (%.1f vs %.1f ms)" % (r, w["first_frame_ms"], w["floor_first_frame_ms"]), r <= 1.7)
    r = w["peak_rss_mb"] / w["floor_peak_rss_mb"]
    row("peak resident memory", "<= 1.25x the floor",
        "%.2fx (%.1f vs %.1f MB)" % (r, w["peak_rss_mb"], w["floor_peak_rss_mb"]), r <= 1.25)
    row("threads", "1", "%d" % w["threads"], w["threads"] == 1)
    for figure, name in (("lauta", "BM_Lauta"), ("lauta6", "BM_Lauta6"), ("scroll_ylos", "BM_ScrollYlos")):
        if name in g:
            rows.append((figure + " (no target)", "-", "%.1f us" % us(g[name]), "-"))

    head = ("figure", "target", "measured (floor)", "result")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(4)]
    print("| " + " | ".join("%-*s" % (widths[i], head[i]) for i in range(4)) + " |")
    print("|" + "|".join("-" * (widths[i] + 2) for i in range(4)) + "|")
    for r in rows:
        print("| " + " | ".join("%-*s" % (widths[i], r[i]) for i in range(4)) + " |")
    sys.exit(1 if any(r[3] == "FAIL" for r in rows) else 0)


if __name__ == "__main__":
    main()
