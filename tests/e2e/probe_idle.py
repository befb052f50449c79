"""Measures the program waiting in its menu under Xvfb: CPU share, threads,
peak memory, and how long SIGTERM takes to end it. A measurement, not a
test (numbers depend on the machine):

    QV_BUILD_DIR=build python3 tests/e2e/probe_idle.py [SECONDS]
"""

import os
import sys
import time

import harness


def status(pid):
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        parts = f.read().rsplit(")", 1)[1].split()
    return int(parts[11]) + int(parts[12])  # utime + stime


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
    x = harness.Xvfb()
    try:
        with harness.Game(display=x) as g:
            t0 = time.monotonic()
            g.wait_window()
            print("first frame after %.0f ms" % ((time.monotonic() - t0) * 1000))
            g.move(300, 300)
            time.sleep(1)
            pid = g.proc.pid
            a, t = cpu_ticks(pid), time.monotonic()
            time.sleep(seconds)
            b, t2 = cpu_ticks(pid), time.monotonic()
            hz = os.sysconf("SC_CLK_TCK")
            s = status(pid)
            print("idle CPU %.2f %% of a core over %.0f s" % (100.0 * (b - a) / hz / (t2 - t), t2 - t))
            print("Threads %s, VmHWM %s, VmRSS %s" % (s["Threads"], s["VmHWM"], s["VmRSS"]))
            t0 = time.monotonic()
            g.terminate()
            code = g.wait_exit()
            print("SIGTERM: exit code %d after %.0f ms" % (code, (time.monotonic() - t0) * 1000))
    finally:
        x.stop()


if __name__ == "__main__":
    main()
