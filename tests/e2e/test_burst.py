"""A burst of 10,000 input events sent to the real window as fast as the X
server takes them, then a click on VIEW HIGHSCORES, which must still open
the high-score page. The events come through the XTest extension, called
with ctypes from the runtime libraries that xdotool brings along (libX11,
libXtst): pointer moves over and beyond the window, presses of both buttons,
wheel turns and letter keys, all of them things the menu ignores (the left
button goes down only where no menu element is)."""

import ctypes
import random
import time
import unittest

import harness

EVENTS = 10000
SCRIPT = """\
wait 200
click 320 245
wait 100
snapshot page1.png
key space
wait 100
snapshot page2.png
"""


class XTest:
    """Synthetic input on a display through the XTest extension."""

    def __init__(self, display):
        try:
            self.x11 = ctypes.CDLL("libX11.so.6")
            self.xtst = ctypes.CDLL("libXtst.so.6")
        except OSError as e:
            raise unittest.SkipTest("libX11 or libXtst missing: %s" % e)
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for f in (self.x11.XFlush, self.x11.XCloseDisplay):
            f.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)

    def motion(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)

    def button(self, button, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, button, int(down), 0)

    def key(self, keysym, down):
        self.xtst.XTestFakeKeyEvent(self.dpy, self.x11.XKeysymToKeycode(self.dpy, keysym), int(down), 0)

    def key_code(self, keycode, down):
        """A key by its key code, whatever the layout makes of it."""
        self.xtst.XTestFakeKeyEvent(self.dpy, keycode, int(down), 0)

    def flush(self):
        self.x11.XFlush(self.dpy)

    def sync(self):
        self.x11.XSync(self.dpy, 0)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def burst_events(count, rng):
    """`count` events as ("move", x, y) in screen points, ("away", x, y) in
    root points beyond the window, ("button", b, down) and ("key", keysym,
    down); everything pressed is released again and the pointer ends on the
    window."""
    events, held, keys = [], set(), []
    while len(events) < count - len(held) - len(keys) - 3:
        r = rng.random()
        if r < 0.55:
            events.append(("move", rng.randrange(640), rng.randrange(480)))
        elif r < 0.6:
            events.append(("away", rng.randrange(-50, 1400), rng.randrange(-50, 1200)))
        elif r < 0.75:
            if 1 in held:
                events.append(("button", 1, False))
                held.discard(1)
            else:
                # The left button goes down only below the menu's buttons.
                events.append(("move", rng.randrange(640), rng.randrange(370, 430)))
                events.append(("button", 1, True))
                held.add(1)
        elif r < 0.85:
            b = rng.choice((3, 4, 5))  # the right button, the wheel
            events.append(("button", b, b not in held))
            held.symmetric_difference_update({b})
        elif keys and rng.random() < 0.6:
            events.append(("key", keys.pop(), False))
        else:
            k = ord(rng.choice("abcdefghijklmnopqrstuvwxyz"))
            if k not in keys:
                events.append(("key", k, True))
                keys.append(k)
    events += [("button", b, False) for b in sorted(held)]
    events += [("key", k, False) for k in keys]
    while len(events) < count:
        events.append(("move", rng.randrange(640), rng.randrange(480)))
    return events


def send(g, x, events):
    """Sends the events as fast as the X server takes them; returns the
    screen point the pointer ends on."""
    left, top, _, _ = g.geometry()
    end = None
    for n, e in enumerate(events, 1):
        if e[0] == "move":
            wx, wy = g.view.to_window(e[1], e[2])
            x.motion(left + wx, top + wy)
            end = e[1:]
        elif e[0] == "away":
            x.motion(e[1], e[2])
        elif e[0] == "button":
            x.button(e[1], e[2])
        else:
            x.key(e[1], e[2])
        if n % 200 == 0:
            x.flush()
    x.sync()
    return end


class Burst(harness.TestCase):
    def test_ten_thousand_events_then_a_click_still_answers(self):
        pages = harness.render_headless(SCRIPT)
        rng = random.Random(6)
        with self.game() as g:
            g.wait_window()
            x = XTest(g.display.display)
            try:
                events = burst_events(EVENTS, rng)
                self.assertEqual(len(events), EVENTS)
                self.assertEqual(events[-1][0], "move")
                t0 = time.monotonic()
                end = send(g, x, events)
                sent = time.monotonic() - t0
            finally:
                x.close()
            self.assertTrue(g.running(), "the program ended during the burst")

            # Once it has taken everything, the menu stands as before with
            # the pointer where the burst left it.
            menu = harness.render_headless("wait 200\nmove %d %d\nwait 100\nsnapshot menu.png\n"
                                           % end)["menu.png"]
            state = {}

            def shows(picture):
                state["shot"] = g.capture()
                state["bad"] = harness.shows(state["shot"], picture)
                return not state["bad"]

            if not harness.wait_until(lambda: shows(menu), step=0.2):
                path = self.save_failure(state["shot"], "after-burst")
                self.fail("menu not back after the burst: %s (saved %s)" % (state["bad"], path))
            drained = time.monotonic() - t0
            print("%d events sent in %.2f s, taken within %.2f s" % (EVENTS, sent, drained))

            g.click(320, 245)  # VIEW HIGHSCORES
            if not harness.wait_until(lambda: shows(pages["page1.png"])):
                path = self.save_failure(state["shot"], "page")
                self.fail("no high-score page after the burst: %s (saved %s)" % (state["bad"], path))
            # Each page takes the key that ends it once it is shown: a key
            # that comes while the next one is drawn is dropped.
            g.key("space")
            self.settle(g, pages["page2.png"], "page2")
            g.key("space")
            self.assertTrue(harness.wait_until(lambda: g.pixel(22, 460) == harness.dac_rgb(30, 0, 0)), "no menu")
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
            self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)


if __name__ == "__main__":
    harness.main()
