"""The four-hole game in the real window, with the calendar clock frozen so
that the hidden row is known."""

import calendar

import harness

FROZEN = "2030-01-01 12:00:00"
SECOND = calendar.timegm((2030, 1, 1, 12, 0, 0))

VARIT = [63, 1, 61, 60, 59, 58, 57, 56]  # colour numbers of the eight pegs
BLACK, WHITE, BOARD = 0x000000, 0xFFFFFF, harness.dac_rgb(30, 0, 0)


hidden_row = harness.hidden_row


def key_pegs(hidden, guess):
    blacks = sum(h == g for h, g in zip(hidden, guess))
    common = sum(min(hidden.count(c), guess.count(c)) for c in range(1, 9))
    return [BLACK] * blacks + [WHITE] * (common - blacks) + [BOARD] * (4 - common)


def hole(row, j):
    return 270 + 45 * j, 35 + 41 * (10 - row)


def key_peg(row, p):
    return (218, 233)[p % 2], 41 * (10 - row) + (42 if p < 2 else 28)


def name_entry_shown(shot):
    """The name-entry screen: the board gone, the white heading at the top."""
    white = harness.dac_rgb(63, 63, 63)
    return shot.pixel(300, 300) == 0 and any(
        shot.pixel(x, y) == white for y in range(24, 46) for x in range(20, 420, 2))


class FourHolePlay:
    """Playing the four-hole game in a window, for test cases of any module:
    mixed in before harness.TestCase."""

    def start(self, g):
        g.wait_window()
        g.click(320, 293)  # START GAME
        # The board is up: an empty hole of row 0 on the board colour.
        self.assertTrue(harness.wait_until(
            lambda: (lambda s: s.pixel(270, 445) == BLACK and s.pixel(210, 60) == BOARD)(g.screen())),
            "the board did not appear")

    def drag(self, g, code, row, j):
        """Colour `code` from the column into hole j: the peg's centre is
        18 pixels right of and below the pointer. The program takes the
        moves and the button in the order they come, however fast."""
        x0, y0 = 28, 117 + 41 * (code - 1)
        x1, y1 = hole(row, j)
        x1, y1 = x1 - 18, y1 - 18
        g.move(x0, y0)
        g.down()
        for i in range(1, 5):
            g.move(x0 + (x1 - x0) * i // 4, y0 + (y1 - y0) * i // 4)
        g.up()

    def play(self, g, row, guess):
        for j, code in enumerate(guess):
            self.drag(g, code, row, j)
        want = [harness.dac_rgb(*self.dac(VARIT[c - 1])) for c in guess]
        ok = harness.wait_until(lambda: [g.screen().pixel(*hole(row, j)) for j in range(4)] == want)
        self.assertTrue(ok, "pegs not placed")
        g.click(585, 260)  # GO!

    @staticmethod
    def dac(colour):
        pal = {63: (63, 63, 63), 1: (10, 10, 10), 61: (61, 0, 0), 60: (33, 23, 0),
               59: (5, 10, 60), 58: (10, 60, 5), 57: (63, 63, 0), 56: (63, 27, 0)}
        return pal[colour]


class FourHoleGame(FourHolePlay, harness.TestCase):
    def game(self, **kwargs):
        return super().game(env=harness.faketime_env(FROZEN), **kwargs)

    def test_a_guess_is_scored_with_key_pegs(self):
        hidden = hidden_row(SECOND)
        self.assertEqual(hidden, [6, 2, 7, 8])
        guess = [2, 6, 7, 1]
        with self.game() as g:
            self.start(g)
            self.play(g, 0, guess)
            want = key_pegs(hidden, guess)  # one black, two white
            state = {}

            def scored():
                state["s"] = g.screen()
                return [state["s"].pixel(*key_peg(0, p)) for p in range(4)] == want
            if not harness.wait_until(scored):
                self.fail("key pegs %s, wanted %s (saved %s)" % (
                    [hex(state["s"].pixel(*key_peg(0, p))) for p in range(4)], want,
                    self.save_failure(state["s"], "keypegs")))
            s = state["s"]
            # The arrows moved up to row 1; the hidden row is still covered.
            self.assertEqual(s.pixel(190, 34 + 41 * 9), WHITE)
            self.assertEqual(s.pixel(190, 34 + 41 * 10), BLACK)
            self.assertEqual(s.pixel(270, 33), harness.dac_rgb(20, 20, 20))
            g.click(585, 380)  # EXIT
            # Back in the menu: its legend strip of colour 62 is drawn again.
            self.assertTrue(harness.wait_until(lambda: g.screen().pixel(22, 460) == BOARD))
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
            self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)

    def test_a_win_reveals_the_row_and_stores_the_name(self):
        hidden = hidden_row(SECOND)
        with self.game() as g:
            self.start(g)
            self.play(g, 0, hidden)
            reveal = [harness.dac_rgb(*self.dac(VARIT[c - 1])) for c in hidden]
            self.assertTrue(harness.wait_until(
                lambda: [g.screen().pixel(270 + 45 * j, 33) for j in range(4)] == reveal),
                "hidden row not revealed")
            g.key("space")  # ends the pause; the name is asked
            self.assertTrue(harness.wait_until(lambda: name_entry_shown(g.screen())),
                            "name entry not shown")
            g.type_name("ADA")
            g.key("Return")
            self.assertTrue(harness.wait_until(lambda: g.screen().pixel(22, 460) == BOARD))
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
            # One row, and no second passed on the frozen clock.
            self.assertEqual(g.file(harness.HIGHS),
                             harness.record(b"ADA", 1, 0) + harness.DEFAULT_RECORD * 19)

    def test_closing_or_sigterm_in_a_game_forfeits_it(self):
        for name, end in (("window close", lambda g: g.close_window()),
                          ("SIGTERM", lambda g: g.terminate())):
            with self.subTest(name), self.game() as g:
                self.start(g)
                before = g.pixel(488, 218)
                g.move(28, 117)
                g.down()  # a peg picked up and held when the game ends
                g.move(470, 200)
                # The peg hangs below and right of the pointer.
                self.assertTrue(harness.wait_until(lambda: g.pixel(488, 218) != before), "no peg carried")
                end(g)
                self.assertEqual(g.wait_exit(), 0, g.stdout() + g.stderr())
                g.up()
                self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)


if __name__ == "__main__":
    harness.main()
