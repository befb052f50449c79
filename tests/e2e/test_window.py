"""The program in a real window: the window, its picture, and the ways to
end the program."""

import harness


class Window(harness.TestCase):
    def test_opens_titled_at_whole_scale(self):
        x = harness.xvfb()
        scale = min(x.width // 640, x.height // 480)
        with self.game() as g:
            g.wait_window()
            _, _, w, h = g.geometry()
            self.assertEqual((w, h), (640 * scale, 480 * scale))
            self.assertGreater(scale, 1)  # the scaling path is exercised

    def test_shows_the_screen_through_the_dac_with_the_pointer(self):
        px, py = 200, 150
        expected = harness.render_headless(
            "move %d %d\nwait 200\nsnapshot menu.png\n" % (px, py))["menu.png"]
        with self.game() as g:
            g.wait_window()
            g.move(px, py)
            screen = g.screen(self.settle(g, expected, "window"))
            # The legend strip is colour 62: DAC register 62 = (30, 0, 0).
            self.assertEqual(screen.pixel(22, 460), harness.dac_rgb(30, 0, 0))
            # Arrow tip black at the pointer, white inside it.
            self.assertEqual(screen.pixel(px, py), 0x000000)
            self.assertEqual(screen.pixel(px + 1, py + 2), 0xFFFFFF)

    def test_resized_window_letterboxes_at_the_new_scale(self):
        px, py = 100, 100
        expected = harness.render_headless(
            "move %d %d\nwait 200\nsnapshot menu.png\n" % (px, py))["menu.png"]
        with self.game() as g:
            g.wait_window()
            # Bars on both sides at scale 2 and at scale 1 (a window made
            # smaller than the picture grows back: test_window_edges.py).
            for size in ((1500, 1100), (700, 500)):
                with self.subTest(size=size):
                    g.resize(*size)
                    g.move(px, py)
                    bad = []

                    def settled():
                        bad[:] = harness.shows(g.capture(), expected)
                        return not bad

                    self.assertTrue(harness.wait_until(settled), bad)

    def test_ends_with_code_zero_through_the_shutdown(self):
        ways = {
            "escape": lambda g: g.key("Escape"),
            "window close": lambda g: g.close_window(),
            "SIGTERM": lambda g: g.terminate(),
        }
        for name, end in ways.items():
            with self.subTest(name), self.game() as g:
                g.wait_window()
                end(g)
                self.assertEqual(g.wait_exit(), 0)
                # The shutdown saved the high-score tables.
                self.assertIsNotNone(g.file(harness.HIGHS))


if __name__ == "__main__":
    harness.main()
