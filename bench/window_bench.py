#!/usr/bin/env python3
"""The real program in an Xvfb display, measured from outside:

- CPU time while the menu waits, and during a game with the pointer still
  and the clock running (from /proc, over --seconds each);
- start to the first presented menu frame: the program started with
  QV_REPORT_FIRST_FRAME set writes the CLOCK_MONOTONIC time of its first
  presented frame to stderr; the median of --launches starts;
- peak resident memory (VmHWM) and the largest thread count seen;
- the window's cost of one frame (BM_SdlPresent of qv_bench) with the window
  at scale 2 (a 1600 x 1200 display) and at scale 1 (800 x 600).

Prints one JSON object for bench/table.py:

    python3 bench/window_bench.py --binary build-bench/quarvellon \\
        --bench build-bench/bench/qv_bench
"""

import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def cpu_seconds(pid):
    """CPU time of the process so far: nanoseconds from schedstat when the
    kernel has it, else clock ticks from stat."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % pid) as f:
            parts = f.read().rsplit(")", 1)[1].split()
        return (int(parts[11]) + int(parts[12])) / os.sysconf("SC_CLK_TCK")


def status(pid):
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def cpu_share(pid, seconds, threads):
    """Share of one core over `seconds`, sampling the thread count."""
    a, t = cpu_seconds(pid), time.monotonic()
    end = t + seconds
    while time.monotonic() < end:
        threads.append(int(status(pid)["Threads"]))
        time.sleep(min(0.5, max(0.0, end - time.monotonic())))
    b, t2 = cpu_seconds(pid), time.monotonic()
    return 100.0 * (b - a) / (t2 - t)


def first_frame_ms(binary, display, launches):
    times = []
    for _ in range(launches):
        work = tempfile.mkdtemp(prefix="qv-bench-")
        shutil.copy(os.path.join(SOURCE, "BOLD.CHR"), work)
        env = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
        env.update(DISPLAY=display, QV_REPORT_FIRST_FRAME="1")
        t0 = time.monotonic()
        proc = subprocess.Popen([binary], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            line = b""
            end = t0 + 10
            while not line.endswith(b"\n") and time.monotonic() < end:
                ready, _, _ = select.select([proc.stderr], [], [], 0.5)
                if ready:
                    chunk = os.read(proc.stderr.fileno(), 256)
                    if not chunk:
                        break
                    line += chunk
            words = line.split()
            if len(words) < 3 or words[:2] != [b"first", b"frame"]:
                raise RuntimeError("no first frame reported: %r" % line)
            times.append((float(words[2]) - t0) * 1000.0)
        finally:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            proc.stderr.close()
            shutil.rmtree(work, ignore_errors=True)
    return times


def sdl_present(bench, display):
    """BM_SdlPresent in the given display: (ms per frame, scale)."""
    env = dict(os.environ, DISPLAY=display)
    env.pop("SDL_VIDEODRIVER", None)
    out = subprocess.run([bench, "--benchmark_filter=^BM_SdlPresent", "--benchmark_format=json",
                          "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                         env=env, check=True, capture_output=True, text=True, timeout=300).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            if b.get("error_occurred"):
                raise RuntimeError(b.get("error_message"))
            return b["real_time"], int(b["scale"])
    raise RuntimeError("BM_SdlPresent gave no result")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--bench", required=True, help="qv_bench, for BM_SdlPresent")
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--launches", type=int, default=15)
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    os.environ["QV_BINARY"] = binary
    sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
    import harness  # noqa: E402  (reads QV_BINARY when imported)

    result = {}
    big = harness.Xvfb(1600, 1200)
    try:
        result["present_ms_scale2"], s = sdl_present(args.bench, big.display)
        assert s == 2, s
        times = first_frame_ms(binary, big.display, args.launches)
        result["first_frame_ms"] = statistics.median(times)
        result["first_frame_ms_min"] = min(times)
        result["first_frame_ms_max"] = max(times)
        result["launches"] = len(times)

        threads = []
        with harness.Game(display=big) as g:
            g.wait_window()
            pid = g.proc.pid
            g.move(300, 400)  # below the buttons
            time.sleep(1.0)
            result["menu_cpu_percent"] = cpu_share(pid, args.seconds, threads)

            g.click(320, 293)  # START GAME
            board = harness.dac_rgb(30, 0, 0)
            if not harness.wait_until(lambda: g.pixel(205, 460) == board, timeout=10):
                raise RuntimeError("the game did not start")
            g.move(300, 300)
            time.sleep(1.5)
            result["game_cpu_percent"] = cpu_share(pid, args.seconds, threads)

            st = status(pid)
            result["peak_rss_mb"] = int(st["VmHWM"].split()[0]) / 1024.0
            result["threads"] = max(threads + [int(st["Threads"])])
            g.terminate()
            code = g.wait_exit()
            if code != 0:
                raise RuntimeError("exit code %d after SIGTERM" % code)
        result["seconds"] = args.seconds
    finally:
        big.stop()

    small = harness.Xvfb(800, 600)
    try:
        result["present_ms_scale1"], s = sdl_present(args.bench, small.display)
        assert s == 1, s
    finally:
        small.stop()
    json.dump(result, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
