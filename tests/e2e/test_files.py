"""A high-score location that cannot be used, met at start-up in the window."""

import os

import harness


class UnusableLocation(harness.TestCase):
    def test_message_box_then_play_without_saving(self):
        with self.game(args=("--scores", "missing/vornhigh.kvx")) as g:
            # The box comes before the game's window, which waits for it.
            g.dismiss_message_box()
            self.assertIn(b"quarvellon: The high scores cannot be saved: missing/vornhigh.kvx: "
                          b"No such file or directory", g.stderr())
            g.wait_window()
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 1)
            self.assertEqual(g.stdout(), b"File could not be opened")
            self.assertFalse(os.path.exists(os.path.join(g.dir, "missing")))


if __name__ == "__main__":
    harness.main()
