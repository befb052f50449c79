"""The window at its edges: full screen and back under a window manager
(the arrow stays on its pixel, the desktop pointer over it), a scale that
does not fit the desktop, a window made smaller than the picture where no
window manager holds it, and --data-dir without the title font."""

import os
import re
import shutil
import tempfile

import harness


def menu_with_pointer(x, y):
    return harness.render_headless("move %d %d\nwait 200\nsnapshot m.png\n" % (x, y))["m.png"]


def desktop_pointer(display):
    out = display.run("xdotool", "getmouselocation", "--shell")
    g = dict(line.split("=", 1) for line in out.split())
    return int(g["X"]), int(g["Y"])


def pointer_over(g):
    """The screen pixel under the desktop pointer, as the window is now."""
    px, py = desktop_pointer(g.display)
    g.geometry()
    # The client area's own place: a window manager's frame lies around it.
    info = g.display.run("xwininfo", "-id", g.window)
    ox, oy = (int(re.search(r"Absolute upper-left %s:\s+(-?\d+)" % a, info).group(1)) for a in "XY")
    v = g.view
    return (px - ox - v.x) // v.scale, (py - oy - v.y) // v.scale


class UnderWindowManager(harness.WindowManagerCase):
    @classmethod
    def setUpClass(cls):
        harness.require("xwininfo")
        super().setUpClass()

    def test_full_screen_and_back_keep_the_arrow_on_its_pixel(self):
        expected = menu_with_pointer(100, 100)
        with self.game(display=self.x) as g:
            g.wait_window()
            windowed = g.geometry()
            g.move(100, 100)
            self.settle(g, expected, "windowed")
            full = (0, 0, self.x.width, self.x.height)
            for keys, want in ((("F11",), full), (("F11",), windowed),
                               (("alt+Return",), full), (("alt+Return",), windowed)):
                with self.subTest(keys=keys, want=want):
                    g.key(*keys)
                    self.assertTrue(harness.wait_until(lambda: g.geometry() == want), g.geometry())
                    # Nothing moved on the picture, and the desktop pointer
                    # stands over the arrow's pixel in the window's new place.
                    self.settle(g, expected, "mode")
                    self.assertTrue(harness.wait_until(lambda: pointer_over(g) == (100, 100)), pointer_over(g))

    def test_leaving_full_screen_with_the_pointer_beyond_the_picture(self):
        with self.game(display=self.x, args=("--fullscreen",), env={"QV_REPORT_FRAMES": "1"}) as g:
            g.wait_window()
            self.assertTrue(harness.wait_until(lambda: g.geometry()[:2] == (0, 0)), g.geometry())
            g.move(300, 200)
            self.settle(g, menu_with_pointer(300, 200), "full")
            # Into the black bar right of the picture: the arrow stops at the
            # edge of the pointer's range.
            self.x.run("xdotool", "mousemove", str(self.x.width - 3), "600")
            edge = harness.wait_until(lambda: (lambda p: p if p and p[0] > 600 else None)(self.arrow(g)))
            self.assertTrue(edge, "the arrow did not follow into the bar")
            g.key("F11")
            self.assertTrue(harness.wait_until(lambda: g.geometry()[2:] == (1280, 960)), g.geometry())
            # The window's picture is smaller than the screen now: the
            # pointer is put over the arrow, inside the window, not left
            # outside it with the arrow cut at the edge.
            self.settle(g, menu_with_pointer(*edge), "windowed")
            self.assertTrue(harness.wait_until(lambda: pointer_over(g) == edge), (pointer_over(g), edge))

    @staticmethod
    def arrow(g):
        """Where the last presented frame showed the arrow, or None."""
        shown = re.findall(rb"^frame \S+ 1 (-?\d+) (-?\d+)$", g.stderr(), re.M)
        return tuple(map(int, shown[-1])) if shown else None


class WithoutWindowManager(harness.TestCase):
    def test_made_smaller_than_the_picture_it_grows_back(self):
        expected = menu_with_pointer(100, 100)
        with self.game() as g:
            g.wait_window()
            g.display.run("xdotool", "windowsize", g.window, "300", "200")
            self.assertTrue(harness.wait_until(lambda: g.geometry()[2:] == (640, 480)), g.geometry())
            g.move(100, 100)
            self.settle(g, expected, "grown")

    def test_a_scale_that_does_not_fit_the_desktop(self):
        x = harness.Xvfb(1920, 1080)
        try:
            for args, size, said in ((("--scale", "3"), (1280, 960), True), (("--scale", "2"), (1280, 960), False),
                                     (("--scale", "1"), (640, 480), False)):
                with self.subTest(args=args), harness.Game(display=x, args=args) as g:
                    g.wait_window()
                    self.assertEqual(g.geometry()[2:], size)
                    line = b"quarvellon: --scale 3 does not fit the desktop (1920 x 1080); using scale 2\n"
                    self.assertEqual(line in g.stderr(), said, g.stderr())
                    g.key("Escape")
                    self.assertEqual(g.wait_exit(), 0)
        finally:
            x.stop()

    def test_data_dir_without_the_title_font(self):
        without = harness.render_headless("wait 200\nsnapshot m.png\n", bold_font=False)["m.png"]
        empty = tempfile.mkdtemp(prefix="qv-e2e-data-")
        full = tempfile.mkdtemp(prefix="qv-e2e-data-")
        shutil.copy(os.path.join(harness.SOURCE_DIR, "BOLD.CHR"), full)
        folder_named_so = tempfile.mkdtemp(prefix="qv-e2e-data-")
        os.mkdir(os.path.join(folder_named_so, "BOLD.CHR"))
        try:
            for folder, said in ((empty, True), (folder_named_so, True), (full, False)):
                with self.subTest(said=said), self.game(args=("--data-dir", folder)) as g:
                    g.wait_window()
                    line = ("quarvellon: --data-dir: the title font BOLD.CHR is not in '%s'\n" % folder).encode()
                    self.assertEqual(line in g.stderr(), said, g.stderr())
                    if said:
                        # The picture is the game's own without its font.
                        self.settle(g, without, "no-font")
                    g.key("Escape")
                    self.assertEqual(g.wait_exit(), 0)
        finally:
            for folder in (empty, full, folder_named_so):
                shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.main()
