"""Floods from the X server (XTest, as fast as the server takes them): of
pointer motion, after which the program catches up within a few frames;
of button presses, of key presses and of everything mixed. Through each
the memory stays within a few MB of where it was, and a quit signal after
it or in the middle of it ends the program through its quit path, the
tables saved, never by a signal."""

import ctypes
import ctypes.util
import os
import re
import select
import signal
import time
import unittest

import harness
from test_burst import XTest

FLOOD = 59000  # motions, sent in about half a second


def send_motion(display, points, flush_every=64, started=None):
    """Moves the desktop pointer through `points` (root positions) with
    XTestFakeMotionEvent; returns once the server has taken them all.
    `started` is called once the first of them are on their way."""
    try:
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    except OSError as e:
        raise unittest.SkipTest("libX11 or libXtst not found: %s" % e)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for f in (x11.XFlush, x11.XCloseDisplay):
        f.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_ulong]
    d = x11.XOpenDisplay(display.encode())
    if not d:
        raise AssertionError("cannot open display " + display)
    try:
        for i, (x, y) in enumerate(points):
            xtst.XTestFakeMotionEvent(d, -1, x, y, 0)
            if i % flush_every == 0:
                x11.XFlush(d)
                if started and i == flush_every:
                    started()
        x11.XSync(d, 0)
    finally:
        x11.XCloseDisplay(d)


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise AssertionError("no " + field)


def rss_kib(pid):
    return status_kib(pid, "VmRSS")


INPUT_FLOOD = 100000  # presses and releases


def flood_of(kind, g, count):
    """`count` XTest events of a kind over the window of `g`: "buttons" (the
    right button, which the menu ignores), "keys" (letters), "mixed" (motion
    over the window, buttons, keys); every press has its release."""
    ox, oy, w, h = g.geometry()
    for i in range(count):
        down = i % 2 == 0
        if kind == "buttons":
            yield ("button", 3, down)
        elif kind == "keys":
            yield ("key", ord("a") + (i // 2) % 26, down)
        else:
            r = i % 6
            if r < 2:
                yield ("motion", ox + 50 + (i * 7) % (w - 100), oy + 50 + (i * 13) % (h - 100))
            elif r < 4:
                yield ("button", 3, r == 2)
            else:
                yield ("key", ord("a") + (i // 6) % 26, r == 4)


def send_flood(display, events, on_half=None):
    x = XTest(display)
    try:
        events = list(events)
        for i, e in enumerate(events):
            if e[0] == "motion":
                x.motion(e[1], e[2])
            elif e[0] == "button":
                x.button(e[1], e[2])
            else:
                x.key(e[1], e[2])
            if i % 64 == 0:
                x.flush()
            if on_half and i == len(events) // 2:
                x.sync()
                on_half()
        x.sync()
    finally:
        x.close()


def frames(stderr):
    """(monotonic time, x, y) of each frame reported with QV_REPORT_FRAMES."""
    return [(float(t), int(x), int(y)) for t, x, y in
            re.findall(rb"^frame (\d+\.\d+) 1 (-?\d+) (-?\d+)$", stderr, re.M)]


class Flood(harness.TestCase):
    def flooded(self, g, before_flood=None, stopped=False):
        """Floods the window of `g` with motion over the board, ending on
        screen pixel (500, 400), while the program runs or (`stopped`) while
        it is stopped, as on a machine too busy to run it; returns (RSS
        growth in KiB, monotonic time the flood ended)."""
        g.wait_window()
        if before_flood:
            before_flood(g)
        g.move(300, 300)
        # Measured from the first frame with the arrow there: the screen is
        # up and the program waits for input.
        self.assertTrue(harness.wait_until(lambda: frames(g.stderr()) and frames(g.stderr())[-1][1:] == (300, 300)),
                        "the arrow did not move")
        base = rss_kib(g.proc.pid)
        ox, oy, w, h = g.geometry()
        points = [(ox + 50 + (i * 7) % (w - 100), oy + 50 + (i * 13) % (h - 100)) for i in range(FLOOD)]
        fx, fy = g.view.to_window(500, 400)
        points.append((ox + fx, oy + fy))
        if stopped:
            os.kill(g.proc.pid, signal.SIGSTOP)
        try:
            send_motion(g.display.display, points)
        finally:
            if stopped:
                os.kill(g.proc.pid, signal.SIGCONT)
        ended = time.monotonic()
        self.assertTrue(harness.wait_until(lambda: frames(g.stderr()) and frames(g.stderr())[-1][1:] == (500, 400)),
                        "the last position was never shown")
        return rss_kib(g.proc.pid) - base, ended

    def test_flood_that_comes_while_the_program_cannot_run(self):
        # All of it waits on the connection at once: what is read beyond a
        # bound is left out, and the last position is still shown.
        with self.game(env={"QV_REPORT_FRAMES": "1"}) as g:
            grown, _ = self.flooded(g, stopped=True)
            print("a flood met by a stopped program: RSS grew by %d KiB" % grown)
            # Unbounded, the flood's 59,000 moves took some 54 MB; on a busy
            # machine a one-off block of 4 MB is sometimes taken besides.
            self.assertLess(grown, 8192, "RSS grew by %d KiB" % grown)
            g.terminate()
            self.assertEqual(g.wait_exit(), 0)

    def test_flood_in_the_menu_and_in_a_game(self):
        def start_game(g):
            g.click(320, 293)
            # The board is up: an empty hole of row 0 on the board colour.
            board = harness.dac_rgb(30, 0, 0)
            self.assertTrue(harness.wait_until(lambda: g.pixel(270, 445) == 0 and g.pixel(210, 60) == board),
                            "the board did not appear")

        for name, before in (("menu", None), ("game", start_game)):
            with self.subTest(name), self.game(env={"QV_REPORT_FRAMES": "1"}) as g:
                grown, ended = self.flooded(g, before)
                # Motion waiting in the queue is taken to its latest position:
                # nothing piles up in the program.
                self.assertLess(grown, 2048, "RSS grew by %d KiB" % grown)
                # How soon it caught up is the benchmarks' to measure.
                late = [f for f in frames(g.stderr()) if f[0] > ended]
                caught_up = next((i + 1 for i, f in enumerate(late) if f[1:] == (500, 400)), 0)
                print("%s: the end of the flood shown in frame %d after it" % (name, caught_up))
                g.terminate()
                self.assertEqual(g.wait_exit(), 0)
                self.assertIsNotNone(g.file(harness.HIGHS))

    def test_signal_during_a_flood(self):
        with self.game() as g:
            g.wait_window()
            g.move(300, 300)
            ox, oy, w, h = g.geometry()
            ready_r, ready_w = os.pipe()
            pid = os.fork()
            if pid == 0:  # the flood goes on while the signal arrives
                try:
                    os.close(ready_r)
                    send_motion(g.display.display, [(ox + 50 + (i * 7) % (w - 100), oy + 50 + (i * 13) % (h - 100))
                                                     for i in range(4 * FLOOD)],
                                started=lambda: os.write(ready_w, b"x"))
                finally:
                    os._exit(0)
            os.close(ready_w)
            try:
                # The signal once the flood is on its way.
                self.assertTrue(select.select([ready_r], [], [], harness.PATIENCE)[0], "no flood")
                g.terminate(signal.SIGTERM)
                self.assertEqual(g.wait_exit(), 0)
                self.assertIsNotNone(g.file(harness.HIGHS))
            finally:
                os.close(ready_r)
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)


class InputFloods(harness.TestCase):
    def test_floods_of_presses_keep_memory_bounded_and_quit_saves(self):
        for kind in ("buttons", "keys", "mixed"):
            for signal_at in ("after", "during"):
                with self.subTest(kind=kind, signal=signal_at), self.game() as g:
                    g.wait_window()
                    g.move(300, 300)
                    # The start's own growth settled: a picture shown after the move.
                    harness.wait_until(lambda: g.capture().data.strip(b"\0"))
                    base = status_kib(g.proc.pid, "VmHWM")
                    seen = {}

                    def stop():
                        seen["hwm"] = status_kib(g.proc.pid, "VmHWM")
                        g.terminate()

                    if signal_at == "after":
                        send_flood(g.display.display, flood_of(kind, g, INPUT_FLOOD))
                        self.assertTrue(g.running(), "the program ended during the flood")
                        stop()
                    else:
                        # The signal arrives half way, while the rest still comes.
                        send_flood(g.display.display, flood_of(kind, g, INPUT_FLOOD), on_half=stop)
                    code = g.wait_exit()
                    self.assertEqual(code, 0, "ended by signal %d" % -code if code < 0 else "")
                    self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)
                    grown = seen["hwm"] - base
                    self.assertLess(grown, 4096, "peak memory grew by %d KiB" % grown)


if __name__ == "__main__":
    harness.main()
