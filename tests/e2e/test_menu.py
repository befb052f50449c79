"""The main menu in a real window: the high-score pages, the difficulty
switch and the two ways out, with the high-score file written at the end."""

import harness


# The same input as the window gets below, played headless.
SCRIPT = """\
wait 200
click 320 245
wait 100
snapshot page1.png
key space
wait 100
snapshot page2.png
click 600 450
wait 100
click 100 195
wait 100
snapshot toggled.png
"""


class Menu(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.expected = harness.render_headless(SCRIPT)

    def run_menu(self, leave):
        with self.game() as g:
            g.wait_window()
            g.click(320, 245)
            self.settle(g, self.expected["page1.png"], "page1.png")
            g.key("space")
            self.settle(g, self.expected["page2.png"], "page2.png")
            g.click(600, 450)
            g.click(100, 195)
            self.settle(g, self.expected["toggled.png"], "toggled.png")
            self.assertIsNone(g.file(harness.HIGHS), "file written before the end")
            leave(g)
            self.assertEqual(g.wait_exit(), 0)
            self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)

    def test_high_scores_difficulty_and_escape(self):
        self.run_menu(lambda g: g.key("Escape"))

    def test_high_scores_difficulty_and_window_closed(self):
        self.run_menu(lambda g: g.close_window())


if __name__ == "__main__":
    harness.main()
