"""Quick clicks and keyboard play in the real window: press and release sent
in one burst through the XTest extension, a drag in one burst, whole games
won with keys alone, stored as the same wins by the mouse are, the first
arrow after a change of full screen, and the digit row on a layout whose
digit row types letters."""

import harness
from test_burst import XTest
from test_game import FROZEN, SECOND, VARIT, FourHolePlay, hole, name_entry_shown

BLACK = 0x000000
WHITE = 0xFFFFFF
MENU_STRIP = harness.dac_rgb(30, 0, 0)  # the legend strip of colour 62
COLOUR_KEYS = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "minus", "equal"]


class KeyboardWindow(FourHolePlay, harness.TestCase):
    def game(self, **kwargs):
        return super().game(env=harness.faketime_env(FROZEN), **kwargs)

    def peg_rgb(self, code):
        return harness.dac_rgb(*self.dac(VARIT[code - 1]))

    def row_shows(self, g, row, codes):
        """Each hole of `row` shows its peg, read left of the centre, where
        the arrow standing on a hole leaves it seen."""
        want = [self.peg_rgb(c) if c else BLACK for c in codes]
        at = [(hole(row, j)[0] - 6, hole(row, j)[1]) for j in range(4)]
        return harness.wait_until(lambda: [g.screen().pixel(*p) for p in at] == want)

    def leave(self, g, name, pause_key="space"):
        """The pause (unless ended already), the name, the menu, Escape;
        returns the score file."""
        if pause_key:
            g.key(pause_key)
        self.assertTrue(harness.wait_until(lambda: name_entry_shown(g.screen())), "no name entry")
        g.type_name(name)
        g.key("Return")
        self.assertTrue(harness.wait_until(lambda: g.screen().pixel(22, 460) == MENU_STRIP))
        g.key("Escape")
        self.assertEqual(g.wait_exit(), 0)
        return g.file(harness.HIGHS)

    def test_bursts_reach_every_button_and_a_burst_drag_places_its_peg(self):
        hidden = harness.hidden_row(SECOND)
        wrong = [c % 8 + 1 for c in hidden]
        with self.game() as g:
            self.start(g)
            x = XTest(g.display.display)

            def root(px, py):
                wx, wy = g.view.to_window(px, py)
                return g.origin[0] + wx, g.origin[1] + wy

            def burst(*steps):
                # Every step sent before the X server is asked to pass any on.
                for step in steps:
                    if step == "down" or step == "up":
                        x.button(1, step == "down")
                    else:
                        x.motion(*root(*step))
                x.sync()

            def drags(codes):
                for j, code in enumerate(codes):
                    hx, hy = hole(0, j)
                    burst((28, 117 + 41 * (code - 1)), "down", (hx - 18, hy - 18), "up")

            try:
                drags(wrong)
                self.assertTrue(self.row_shows(g, 0, wrong), "a one-burst drag was lost")
                burst((585, 320), "down", "up")  # CLEAR
                self.assertTrue(self.row_shows(g, 0, [0, 0, 0, 0]), "CLEAR lost")
                drags(hidden)
                self.assertTrue(self.row_shows(g, 0, hidden))
                burst((585, 260), "down", "up")  # GO!
                reveal = [self.peg_rgb(c) for c in hidden]
                self.assertTrue(harness.wait_until(
                    lambda: [g.screen().pixel(270 + 45 * j, 33) for j in range(4)] == reveal),
                    "GO! lost")
                # The pause ends on a click in a burst too.
                burst((300, 300), "down", "up")
            finally:
                x.close()
            self.assertEqual(self.leave(g, "QUICK", pause_key=None),
                             harness.record(b"QUICK", 1, 0) + harness.DEFAULT_RECORD * 19)

    def test_four_hole_win_by_keys_is_stored_as_a_mouse_win(self):
        hidden = harness.hidden_row(SECOND)
        with self.game() as g:
            g.wait_window()
            # Up from wherever the arrow is reaches the difficulty line; two
            # down is START GAME.
            g.key("Up", "Up", "Up", "Up", "Down", "Down", "Return")
            self.assertTrue(harness.wait_until(
                lambda: (lambda s: s.pixel(270, 445) == BLACK and s.pixel(210, 60) == MENU_STRIP)(
                    g.screen())), "no board")
            g.key(*[COLOUR_KEYS[c - 1] for c in hidden])
            self.assertTrue(self.row_shows(g, 0, hidden), "the colour keys placed no pegs")
            g.key("g")
            reveal = [self.peg_rgb(c) for c in hidden]
            self.assertTrue(harness.wait_until(
                lambda: [g.screen().pixel(270 + 45 * j, 33) for j in range(4)] == reveal),
                "G did not press GO!")
            by_keys = self.leave(g, "GC12")
        with self.game() as g:
            self.start(g)
            self.play(g, 0, hidden)
            by_mouse = self.leave(g, "GC12")
        self.assertEqual(by_keys, harness.record(b"GC12", 1, 0) + harness.DEFAULT_RECORD * 19)
        self.assertEqual(by_keys, by_mouse)

    def test_the_first_arrow_after_a_change_of_full_screen_moves(self):
        x = harness.xvfb()
        page = harness.render_headless("wait 200\nclick 320 245\nwait 100\nsnapshot page.png\n")["page.png"]
        with self.game() as g:
            g.wait_window()
            windowed = g.geometry()
            for toggle, want in (("F11", (0, 0, x.width, x.height)), ("alt+Return", windowed)):
                with self.subTest(toggle=toggle):
                    g.key("Down")  # the first key: START GAME
                    g.key(toggle)
                    self.assertTrue(harness.wait_until(lambda: g.geometry() == want), g.geometry())
                    g.key("Up", "Return")  # VIEW HIGHSCORES, not START GAME again
                    self.settle(g, page, "page-after-" + toggle)
                    g.key("space", "space")
                    self.assertTrue(harness.wait_until(lambda: g.screen().pixel(22, 460) == MENU_STRIP))
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)

    def test_the_digit_row_places_by_where_it_lies_on_a_czech_layout(self):
        harness.require("setxkbmap")
        display = harness.xvfb()
        # On this layout the digit row types + ě š č ř ž ý á í é: five of them
        # have no code in code page 437.
        display.run("setxkbmap", "cz")
        try:
            with self.game() as g:
                self.start(g)
                x = XTest(display.display)
                try:
                    codes = [2, 3, 4, 5]
                    for n, code in enumerate(codes, 1):  # the keys of 2 .. 5, by their key codes
                        x.key_code(9 + code, True)
                        x.key_code(9 + code, False)
                        x.sync()
                        self.assertTrue(self.row_shows(g, 0, codes[:n] + [0] * (4 - n)),
                                        "the key of %d placed no peg" % code)
                finally:
                    x.close()
                g.terminate()
                self.assertEqual(g.wait_exit(), 0)
        finally:
            display.run("setxkbmap", "us")

    def test_six_hole_win_by_keys(self):
        hidden = harness.hidden_row(SECOND, 6, 12)
        with self.game() as g:
            g.wait_window()
            g.key("Up", "Up", "Up", "Up", "Return")  # six holes
            g.key("Down", "Down", "space")           # START GAME
            # The six-hole board: an empty hole of its first row.
            self.assertTrue(harness.wait_until(
                lambda: (lambda s: s.pixel(249, 445) == BLACK and s.pixel(210, 60) == MENU_STRIP)(
                    g.screen())), "no six-hole board")
            g.key(*[COLOUR_KEYS[c - 1] for c in hidden])
            g.key("g")

            def ended():
                s = g.screen()
                return any(s.pixel(px, py) == WHITE for py in range(125, 215, 2)
                           for px in range(485, 640, 2))
            self.assertTrue(harness.wait_until(ended), "the game was not won")
            by_keys = self.leave(g, "GC12")
        self.assertEqual(by_keys, harness.DEFAULT_RECORD * 10 + harness.record(b"GC12", 1, 0)
                         + harness.DEFAULT_RECORD * 9)


if __name__ == "__main__":
    harness.main()
