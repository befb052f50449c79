#!/usr/bin/env python3
"""The real program in Xvfb displays, measured from outside against the floor
program (bench/floor.cpp: an SDL2 window-surface program waiting in
SDL_WaitEvent) in the same run:

- waiting: wakeups (voluntary context switches of all threads, from /proc),
  system calls (strace -c) and CPU time per second, for the floor and for
  the menu, a high-score page, name entry and a game with its clock running;
- the exit after SIGTERM and after a window close (tables written, exit 0),
  against the floor's exit after the same (its file saved as safely),
  medians of --exits runs;
- start to the first presented frame (both report it on stderr), peak
  resident memory and threads;
- dragging a peg at scales 1 to 4: the desktop pointer moved every 20 ms and
  every 4 ms by bench/xdrive.cpp, each frame reported by the program
  (QV_REPORT_FRAMES) with the pointer it shows: the share of moves shown
  (by a frame showing it or a later move), the latency from a move to that
  frame, the share shown at their own position, frames per second;
- presents at scales 1 to 4 (BM_SdlPresent* of qv_bench) with their floors,
  a bare SDL program presenting the same bytes (BM_FloorPresent*), and a
  memcpy of them (BM_Memcpy*) in the same display.

Prints one JSON object for bench/table.py:

    python3 bench/window_bench.py --binary build-bench/quarvellon \\
        --bench build-bench/bench/qv_bench --floor build-bench/bench/qv_floor \\
        --xdrive build-bench/bench/qv_xdrive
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
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SCALES = (1, 2, 3, 4)


def cpu_seconds(pid):
    """CPU time of the process so far (schedstat: nanoseconds)."""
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


def wakeups(pid):
    """Voluntary context switches of every thread of the process."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    total += int(line.split()[1])
    return total


def system_calls(pid, seconds):
    """System calls of the process over `seconds`, counted by strace."""
    with tempfile.NamedTemporaryFile(prefix="qv-strace-") as out:
        tracer = subprocess.Popen(["strace", "-f", "-c", "-p", str(pid), "-o", out.name],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.3)  # attached
        time.sleep(seconds)
        tracer.send_signal(signal.SIGINT)
        tracer.wait(20)
        calls = 0
        with open(out.name) as f:
            for line in f:
                words = line.split()
                if words and words[-1] == "total":
                    # % time, seconds, [usecs/call,] calls, [errors,] "total"
                    numbers = [w for w in words[:-1]]
                    calls = int(numbers[3]) if len(numbers) >= 4 else int(numbers[2])
        return calls


def waiting(pid, seconds, strace_seconds, threads):
    """Wakeups, CPU share (% of a core) and system calls per second while the
    process waits; the thread count sampled once a second. The window starts
    and ends half-way between two whole seconds of the calendar, away from
    a running game clock's ticks, so it holds a whole number of them."""
    time.sleep((1.5 - time.time() % 1.0) % 1.0)
    w0, c0, t0 = wakeups(pid), cpu_seconds(pid), time.monotonic()
    end = t0 + round(seconds)
    while time.monotonic() < end:
        time.sleep(min(1.0, max(0.0, end - time.monotonic())))
        threads.append(int(status(pid)["Threads"]))
    w1, c1, t1 = wakeups(pid), cpu_seconds(pid), time.monotonic()
    calls = system_calls(pid, strace_seconds)
    return {"wakeups_per_s": (w1 - w0) / (t1 - t0), "cpu_percent": 100.0 * (c1 - c0) / (t1 - t0),
            "calls_per_s": calls / strace_seconds}


def clean_env(display, extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    env["DISPLAY"] = display
    env.update(extra or {})
    return env


class Floor:
    """The floor program on a display, in a scratch directory."""

    def __init__(self, binary, display, env=None):
        self.dir = tempfile.mkdtemp(prefix="qv-floor-")
        self.proc = subprocess.Popen([binary], cwd=self.dir, env=clean_env(display, env),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def first_frame_time(proc, t0, timeout=10):
    """Milliseconds from t0 to the first frame the process reports."""
    line = b""
    end = time.monotonic() + timeout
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
    return (float(words[2]) - t0) * 1000.0


def window_of(display, title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                         env=clean_env(display), capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def wait_for(predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.01)
    return None


def first_frames(args, harness, display, launches):
    game, floor = [], []
    for _ in range(launches):
        work = tempfile.mkdtemp(prefix="qv-bench-")
        shutil.copy(os.path.join(SOURCE, "BOLD.CHR"), work)
        try:
            for binary, times in ((args.binary, game), (args.floor, floor)):
                t0 = time.monotonic()
                proc = subprocess.Popen([binary], cwd=work, env=clean_env(display, {"QV_REPORT_FIRST_FRAME": "1"}),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
                try:
                    times.append(first_frame_time(proc, t0))
                finally:
                    proc.send_signal(signal.SIGTERM)
                    try:
                        proc.wait(10)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()
                    proc.stderr.close()
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return statistics.median(game), statistics.median(floor)


def exit_after(proc, how, display, window, xdrive):
    """Milliseconds from the signal (or the server having the close request)
    to the process's end, and its exit code."""
    if how == "SIGTERM":
        t0 = time.monotonic()
        proc.send_signal(signal.SIGTERM)
    else:
        out = subprocess.run([xdrive, "close", window], env=clean_env(display), check=True,
                             capture_output=True, text=True).stdout
        t0 = float(out.split()[0])
    # A blocking wait: Popen.wait(timeout) polls with growing sleeps, which
    # would round the time up to its steps.
    watchdog = threading.Timer(10.0, proc.kill)
    watchdog.start()
    try:
        code = proc.wait()
        t1 = time.monotonic()
    finally:
        watchdog.cancel()
    return (t1 - t0) * 1000.0, code


def floor_exit(args, xvfb, how, attempts=3):
    """The floor's exit time after `how`. A floor that could not start (its
    window or surface refused by a display the machine's other programs
    crowd) is started again; one that started and then failed ends the run."""
    for attempt in range(attempts):
        f = Floor(args.floor, xvfb.display)
        try:
            wid = wait_for(lambda: window_of(xvfb.display, "Quarvellon floor") or f.proc.poll() is not None)
            time.sleep(0.3)
            if f.proc.poll() is not None or wid is True:
                f.proc.wait()
                why = f.proc.stderr.read().decode(errors="replace").strip()
                if attempt + 1 == attempts:
                    raise RuntimeError("the floor did not start: %s" % why)
                print("the floor did not start, again: %s" % why, file=sys.stderr)
                continue
            ms, code = exit_after(f.proc, how, xvfb.display, wid, args.xdrive)
            saved = os.path.exists(os.path.join(f.dir, "floor.dat"))
            if code != 0 or not saved:
                raise RuntimeError("floor: exit code %s after %s, file saved: %s (%s)" % (
                    code, how, saved, f.proc.stderr.read().decode(errors="replace").strip()))
            return ms
        finally:
            f.close()


def exits(args, harness, xvfb, runs):
    result = {}
    for how in ("SIGTERM", "window close"):
        game, floor = [], []
        for _ in range(runs):
            with harness.Game(display=xvfb) as g:
                g.wait_window()
                time.sleep(0.3)
                ms, code = exit_after(g.proc, how, xvfb.display, g.window, args.xdrive)
                if code != 0 or g.file(harness.HIGHS) is None:
                    raise RuntimeError("%s: exit code %s, tables written: %s"
                                       % (how, code, g.file(harness.HIGHS) is not None))
                game.append(ms)
            floor.append(floor_exit(args, xvfb, how))
        result[how] = {"game_ms": statistics.median(game), "floor_ms": statistics.median(floor)}
    return result


def waiting_states(args, harness, test_game, xvfb):
    """The floor, the menu, a high-score page and name entry (frozen calendar
    clock, so that the first row wins), then a game on the running clock."""
    states, threads, rss = {}, [], {}
    f = Floor(args.floor, xvfb.display)
    try:
        wait_for(lambda: window_of(xvfb.display, "Quarvellon floor"))
        time.sleep(1.0)
        states["floor"] = waiting(f.proc.pid, args.seconds, args.strace_seconds, [])
        rss["floor"] = int(status(f.proc.pid)["VmHWM"].split()[0]) / 1024.0
    finally:
        f.close()

    class Player(test_game.FourHolePlay, harness.TestCase):
        def runTest(self):
            pass

    p = Player()
    with harness.Game(display=xvfb, env=harness.faketime_env(test_game.FROZEN)) as g:
        g.wait_window()
        g.move(300, 400)  # below the buttons
        time.sleep(1.0)
        states["menu"] = waiting(g.proc.pid, args.seconds, args.strace_seconds, threads)
        g.click(320, 245)  # VIEW HIGHSCORES
        if not wait_for(lambda: g.screen().pixel(22, 460) != harness.dac_rgb(30, 0, 0)):
            raise RuntimeError("no high-score page")
        time.sleep(1.0)
        states["high-score page"] = waiting(g.proc.pid, args.seconds, args.strace_seconds, threads)
        g.key("space")
        g.key("space")  # both pages turned: the menu again
        if not wait_for(lambda: g.screen().pixel(22, 460) == harness.dac_rgb(30, 0, 0)):
            raise RuntimeError("the menu did not come back")
        p.start(g)
        p.play(g, 0, test_game.hidden_row(test_game.SECOND))
        if not wait_for(lambda: g.screen().pixel(270, 33) != harness.dac_rgb(20, 20, 20)):
            raise RuntimeError("no win")
        g.key("space")
        if not wait_for(lambda: g.screen().pixel(210, 60) == 0):
            raise RuntimeError("no name entry")
        time.sleep(1.0)
        states["name entry"] = waiting(g.proc.pid, args.seconds, args.strace_seconds, threads)
        g.key("Return")
        rss["game"] = int(status(g.proc.pid)["VmHWM"].split()[0]) / 1024.0

    with harness.Game(display=xvfb) as g:
        g.wait_window()
        g.click(320, 293)  # START GAME
        if not wait_for(lambda: g.screen().pixel(205, 460) == harness.dac_rgb(30, 0, 0)):
            raise RuntimeError("the game did not start")
        g.move(300, 300)
        time.sleep(1.5)
        states["game"] = waiting(g.proc.pid, args.seconds, args.strace_seconds, threads)
        st = status(g.proc.pid)
        rss["game"] = max(rss["game"], int(st["VmHWM"].split()[0]) / 1024.0)
        threads.append(int(st["Threads"]))
    return states, rss, max(threads)


def frames_of(text):
    out = []
    for line in text.splitlines():
        words = line.split()
        if len(words) == 5 and words[0] == "frame":
            out.append((float(words[1]), int(words[3]), int(words[4])))
    return out


def drag_figures(moves, frames):
    """For each move, the first frame after it that shows it or a later move
    (moves that come faster than frames are shown by the latest one, as the
    program takes all waiting input before it draws): the share of moves
    shown so, the p90 and median latency (ms), the share shown exactly at
    their own position, frames per second while the moves came."""
    frames = sorted(frames)
    # For each frame, the latest move made by then at the position it shows.
    shows, j = [], -1
    for ft, fx, fy in frames:
        while j + 1 < len(moves) and moves[j + 1][0] <= ft:
            j += 1
        k = j
        while k >= 0 and moves[k][1:] != (fx, fy):
            k -= 1
        shows.append(k)
    latencies, exact = [], 0
    for i, (t, x, y) in enumerate(moves):
        for (ft, fx, fy), k in zip(frames, shows):
            if ft >= t and k >= i:
                latencies.append((ft - t) * 1000.0)
                exact += k == i
                break
    t_first, t_last = moves[0][0], moves[-1][0]
    n = sum(1 for ft, _, _ in frames if t_first <= ft <= t_last)
    latencies.sort()
    p90 = latencies[int(0.9 * (len(latencies) - 1))] if latencies else float("inf")
    return {"shown": len(latencies) / len(moves), "exact": exact / len(moves), "p90_ms": p90,
            "median_ms": statistics.median(latencies) if latencies else float("inf"),
            "frames_per_s": n / (t_last - t_first)}


def drag(args, harness, xvfb, scale):
    """A peg picked up in a game, the pointer moved by xdrive."""
    result = {}
    with harness.Game(display=xvfb, env={"QV_REPORT_FRAMES": "1"}) as g:
        g.wait_window()
        x, y, w, h = g.geometry()
        if g.view.scale != scale:
            raise RuntimeError("window at scale %d, not %d" % (g.view.scale, scale))
        g.click(320, 293)  # START GAME
        if not wait_for(lambda: g.screen().pixel(205, 460) == harness.dac_rgb(30, 0, 0)):
            raise RuntimeError("the game did not start")
        g.move(28, 117)  # the first colour
        time.sleep(0.1)
        g.down()
        time.sleep(0.2)
        for name, count, spacing_us in (("20", 300, 20000), ("4", 500, 4000)):
            out = subprocess.run([args.xdrive, "moves", str(x + g.view.x), str(y + g.view.y), str(scale),
                                  str(count), str(spacing_us)],
                                 env=clean_env(xvfb.display), check=True, capture_output=True,
                                 text=True, timeout=60).stdout
            moves = [(float(a), int(b), int(c)) for a, b, c in (line.split() for line in out.splitlines())]
            time.sleep(0.3)
            result[name] = {"moves": moves}
        g.up()
        time.sleep(0.2)
        g.terminate()
        g.wait_exit()
        frames = frames_of(g.stderr().decode(errors="replace"))
    for name in result:
        result[name] = drag_figures(result[name]["moves"], frames)
    return result


PRESENTS = ("BM_SdlPresentFull", "BM_FloorPresentFull", "BM_SdlPresentDrag", "BM_FloorPresentDrag",
            "BM_MemcpyWindow", "BM_MemcpyDragRect")


def presents(bench, display, repetitions=5):
    """Milliseconds per present of each BM_SdlPresent*, BM_FloorPresent* and
    BM_Memcpy*: the least of the repetitions, since the load of others on
    the machine only ever adds to a time. The repetitions take turns, one
    of each in a round, so that a busy spell of the machine falls on the
    game and its floor alike."""
    env = clean_env(display)
    result = {}
    for _ in range(repetitions):
        for name in PRESENTS:
            out = subprocess.run([bench, "--benchmark_filter=^%s(/.*)?$" % name, "--benchmark_format=json"],
                                 env=env, check=True, capture_output=True, text=True, timeout=120).stdout
            for b in json.loads(out)["benchmarks"]:
                if b.get("error_occurred"):
                    raise RuntimeError(b.get("error_message"))
                unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
                result[name] = min(result.get(name, float("inf")), b["real_time"] * unit)
                result["scale"] = int(b["scale"])
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--bench", required=True, help="qv_bench, for BM_SdlPresent*")
    ap.add_argument("--floor", required=True, help="qv_floor")
    ap.add_argument("--xdrive", required=True, help="qv_xdrive")
    ap.add_argument("--seconds", type=float, default=30.0, help="each waiting state")
    ap.add_argument("--strace-seconds", type=float, default=10.0)
    ap.add_argument("--launches", type=int, default=11)
    ap.add_argument("--exits", type=int, default=7)
    args = ap.parse_args()
    for name in ("binary", "bench", "floor", "xdrive"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    os.environ["QV_BINARY"] = args.binary
    sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
    import harness  # noqa: E402  (reads QV_BINARY when imported)
    import test_game  # noqa: E402

    result = {"seconds": args.seconds, "strace_seconds": args.strace_seconds}
    big = harness.Xvfb(1600, 1200)
    try:
        result["first_frame_ms"], result["floor_first_frame_ms"] = first_frames(args, harness, big.display,
                                                                                args.launches)
        result["launches"] = args.launches
        result["exits"] = exits(args, harness, big, args.exits)
        result["waiting"], rss, result["threads"] = waiting_states(args, harness, test_game, big)
        result["peak_rss_mb"], result["floor_peak_rss_mb"] = rss["game"], rss["floor"]
    finally:
        big.stop()

    result["drag"], result["present"] = {}, {}
    for scale in SCALES:
        x = harness.Xvfb(640 * scale + 160, 480 * scale + 120)
        try:
            result["present"][str(scale)] = presents(args.bench, x.display)
            result["drag"][str(scale)] = drag(args, harness, x, scale)
        finally:
            x.stop()
    json.dump(result, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
