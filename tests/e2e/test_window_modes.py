"""The window's size and modes: the minimum size, the arrow after a resize,
full screen with no window manager, the start options, and F12."""

import glob
import os

import harness


def menu_with_pointer(x, y):
    return harness.render_headless("move %d %d\nwait 200\nsnapshot m.png\n" % (x, y))["m.png"]


class WindowModes(harness.TestCase):
    def test_minimum_size_is_the_picture(self):
        with self.game() as g:
            g.wait_window()
            hints = g.display.run("xprop", "-id", g.window, "WM_NORMAL_HINTS")
            self.assertIn("program specified minimum size: 640 by 480", hints)

    def test_arrow_follows_a_resize_without_motion(self):
        with self.game() as g:
            g.wait_window()
            _, _, w, h = g.geometry()
            g.move(100, 100)
            self.settle(g, menu_with_pointer(100, 100), "before")
            wx, wy = g.view.to_window(100, 100)
            # The border dragged, the pointer left where it was.
            g.display.run("xdotool", "windowsize", g.window, "1000", "700")
            self.assertTrue(harness.wait_until(lambda: g.geometry()[2:] == (1000, 700)))
            v = g.view
            sx, sy = (wx - v.x) // v.scale, (wy - v.y) // v.scale
            self.assertNotEqual((sx, sy), (100, 100))
            self.settle(g, menu_with_pointer(sx, sy), "after")

    def test_full_screen_and_back_without_a_window_manager(self):
        x = harness.xvfb()
        with self.game() as g:
            g.wait_window()
            windowed = g.geometry()
            g.move(100, 100)
            expected = menu_with_pointer(100, 100)
            self.settle(g, expected, "windowed")
            for keys, want in ((("F11",), (0, 0, x.width, x.height)), (("F11",), windowed),
                               (("alt+Return",), (0, 0, x.width, x.height)), (("alt+Return",), windowed)):
                with self.subTest(keys=keys, want=want):
                    g.key(*keys)
                    self.assertTrue(harness.wait_until(lambda: g.geometry() == want), g.geometry())
                    # The pointer did not move on the display; the window was
                    # centred, so it lies over the same screen pixel.
                    self.settle(g, expected, "mode")

    def test_start_options_set_the_window(self):
        x = harness.xvfb()
        cases = {
            ("--fullscreen",): (0, 0, x.width, x.height),
            ("--scale", "1"): (None, None, 640, 480),
            ("--scale=3", "--window"): (None, None, 1280, 960),  # 3 does not fit 1600 x 1200
            ("--fullscreen", "--window"): (None, None, 1280, 960),
        }
        expected = menu_with_pointer(100, 100)
        for args, want in cases.items():
            with self.subTest(args=args), self.game(args=args) as g:
                g.wait_window()
                got = g.geometry()
                self.assertEqual(tuple(w if w is not None else v for v, w in zip(got, want)), got)
                if got[2] <= x.width and got[3] <= x.height:
                    g.move(100, 100)
                    self.settle(g, expected, "start")
                g.key("Escape")
                self.assertEqual(g.wait_exit(), 0)

    def test_f12_saves_the_picture_beside_the_scores_and_is_no_key(self):
        page = harness.render_headless(
            "wait 200\nclick 320 245\nwait 100\nmove 300 200\nwait 200\nsnapshot p.png\n")["p.png"]
        with self.game() as g:
            g.wait_window()
            g.click(320, 245)  # VIEW HIGHSCORES: any key turns the page
            g.move(300, 200)
            self.settle(g, page, "page")
            g.key("F12")
            path = harness.wait_until(lambda: glob.glob(os.path.join(g.dir, "quarvellon-*.png")))
            self.assertTrue(path, "no screenshot written")
            self.assertRegex(os.path.basename(path[0]), r"^quarvellon-\d{8}-\d{6}\.png$")
            shot = harness.Image.load(path[0])
            self.assertEqual((shot.width, shot.height), (640, 480))
            self.assertTrue(shot.data == page.data, "the screenshot differs from the headless picture")
            self.settle(g, page, "still")  # the page did not turn
            self.assertIn(b"Screenshot saved: ", g.stderr())
            g.key("F12")
            self.assertTrue(harness.wait_until(
                lambda: len(glob.glob(os.path.join(g.dir, "quarvellon-*.png"))) == 2))


class UnderWindowManager(harness.WindowManagerCase):
    """The same window with a window manager (openbox) in charge: full screen
    is its business, and it holds the window to the minimum size."""

    def test_full_screen_and_back_and_the_minimum_size(self):
        expected = menu_with_pointer(100, 100)
        shown = harness.render_headless("wait 200\nsnapshot s.png\n")["s.png"]  # the arrow where the game put it
        with self.game(display=self.x) as g:
            g.wait_window()
            windowed = g.geometry()
            for want in ((0, 0, self.x.width, self.x.height), windowed):
                g.key("F11")
                self.assertTrue(harness.wait_until(lambda: g.geometry() == want), g.geometry())
                self.settle(g, shown, "kept")  # the arrow kept its pixel across the change
                g.move(100, 100)
                self.settle(g, expected, "mode")
                shown = expected
            g.display.run("xdotool", "windowsize", g.window, "300", "200")
            self.assertTrue(harness.wait_until(lambda: g.geometry()[2:] == (640, 480)), g.geometry())
            g.move(100, 100)
            self.settle(g, expected, "smallest")

    def test_started_full_screen(self):
        with self.game(display=self.x, args=("--fullscreen",)) as g:
            g.wait_window()
            want = (0, 0, self.x.width, self.x.height)
            self.assertTrue(harness.wait_until(lambda: g.geometry() == want), g.geometry())
            g.move(100, 100)
            self.settle(g, menu_with_pointer(100, 100), "full")
            g.key("F11")
            self.assertTrue(harness.wait_until(lambda: g.geometry()[2:] != want[2:]), g.geometry())
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
