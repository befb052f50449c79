"""A six-hole game in the real window: chosen and started from the menu,
played until the board scrolls, read back from a capture, left through EXIT
and Escape."""


import harness

# The calendar frozen at second 1 000 000 000, where the headless clock of the
# screenshot tool starts: both runs draw the same hidden row.
WHEN = "2001-09-09 01:46:40"
SECOND = 1_000_000_000

VARIT6 = [63, 1, 61, 59, 60, 58, 63, 56, 61, 7, 60, 57]
STYLE6 = [1, 1, 1, 1, 1, 1, 9, 1, 9, 1, 9, 1]
PAL = {0: (0, 0, 0), 1: (10, 10, 10), 5: (50, 50, 50), 7: (63, 27, 63), 56: (63, 27, 0),
       57: (63, 63, 0), 58: (10, 60, 5), 59: (5, 10, 60), 60: (33, 23, 0), 61: (61, 0, 0),
       62: (30, 0, 0), 63: (63, 63, 63)}
BLACK, WHITE, BOARD = (harness.dac_rgb(*PAL[c]) for c in (0, 63, 62))
GREY5 = harness.dac_rgb(*PAL[5])


def hidden_row(second):
    return harness.hidden_row(second, 6, 12)


def wrong(hidden, r):
    """A wrong guess for row r, varied from row to row."""
    g = [hidden[(i + r) % 6] if r % 2 else (hidden[i] + i + r) % 12 + 1 for i in range(6)]
    g[0] = hidden[0] % 12 + 1
    return g


def score(hidden, guess):
    black = sum(a == b for a, b in zip(hidden, guess))
    common = sum(min(hidden.count(c), guess.count(c)) for c in range(1, 13))
    return black, common - black


def peg_rgb(colour, x, y):
    """What peg colour 1..12 shows at screen pixel (x, y)."""
    c = VARIT6[colour - 1]
    if STYLE6[colour - 1] == 9:
        bits = 0x33 if y & 1 else 0xCC
        if not (bits >> (7 - (x & 7))) & 1:
            c = 0
    return harness.dac_rgb(*PAL[c])


def colour_peg(colour):
    k = colour - 1
    return 28 + 40 * (k // 6), 158 + 41 * (k % 6)


def hole(h, slot):
    return 249 + 39 * h, 35 + 41 * (10 - slot)


def key_place(n, slot):
    return 182 + 15 * (n % 3), (10 - slot) * 41 + (28 if n > 2 else 42)


def differences(screen, expected):
    """Up to ten pixels below the clock where the screen differs."""
    bad = []
    for y in range(36, harness.HEIGHT):
        if screen.row(y) != expected.row(y):
            bad += [(x, y) for x in range(harness.WIDTH)
                    if screen.pixel(x, y) != expected.pixel(x, y)][:10 - len(bad)]
            if len(bad) >= 10:
                break
    return bad


GO, EXIT = (585, 260), (585, 380)
ROWS = 10  # the tenth wrong row scrolls the board up by one


class SixHoleGame(harness.TestCase):
    def test_play_until_the_board_scrolls(self):
        hidden = hidden_row(SECOND)
        guesses = [wrong(hidden, r) for r in range(ROWS)]

        # The same input played headless gives the picture the window must show.
        script = ["wait 100", "click 320 195", "click 320 295"]
        for r, g in enumerate(guesses):
            for h, colour in enumerate(g):
                x, y = hole(h, min(r, 9))
                script.append("drag %d %d %d %d" % (colour_peg(colour) + (x - 15, y - 15)))
            script.append("click %d %d" % GO)
        script += ["wait 300", "snapshot board.png"]
        expected = harness.render_headless("\n".join(script) + "\n")["board.png"]

        with self.game(env=harness.faketime_env(WHEN)) as g:
            g.wait_window()
            g.click(320, 195)                      # 6 HOLES - 12 COLORS
            g.click(320, 295)                      # START GAME
            self.assertTrue(harness.wait_until(lambda: g.pixel(170, 465) == BOARD),
                            "the six-hole board did not appear")
            for r, guess in enumerate(guesses):
                for h, colour in enumerate(guess):
                    x, y = hole(h, min(r, 9))
                    self.drag(g, colour_peg(colour), (x - 15, y - 15))
                g.click(*GO)

            # Rows 1..10 on screen: slot 0 holds row 1, row 10 waits in slot 9.
            state = {}

            def settled():
                state["screen"] = g.screen()
                state["bad"] = differences(state["screen"], expected)
                return not state["bad"]

            if not harness.wait_until(settled):
                self.save_failure(state["screen"], "window")
                self.save_failure(expected, "expected")
                self.fail("window differs from the headless picture at %s" % state["bad"])
            screen = state["screen"]

            for slot in range(10):
                row = slot + 1
                for h in range(6):
                    x, y = hole(h, slot)
                    want = peg_rgb(guesses[row][h], x, y) if row < ROWS else BLACK
                    self.assertEqual(screen.pixel(x, y), want, (slot, h))
                black, white = score(hidden, guesses[row]) if row < ROWS else (0, 0)
                keys = [screen.pixel(*key_place(n, slot)) for n in range(6)]
                self.assertEqual(keys, [BLACK] * black + [WHITE] * white
                                 + [BOARD] * (6 - black - white), slot)
            self.assertEqual(screen.pixel(154, 75), WHITE)      # row arrows at slot 9
            self.assertEqual(screen.pixel(585, 110), GREY5)     # down arrow enabled
            self.assertEqual(screen.pixel(249, 33), harness.dac_rgb(20, 20, 20))  # still covered

            g.click(*EXIT)
            self.assertTrue(harness.wait_until(lambda: g.pixel(170, 465) != BOARD),
                            "EXIT did not return to the menu")
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
            self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)

    @staticmethod
    def drag(g, start, end):
        g.move(*start)
        g.down()
        g.move((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        g.move(*end)
        g.up()


if __name__ == "__main__":
    harness.main()
