"""A high-score location that cannot be used, met at start-up in the window."""

import os
import re

import harness


class UnusableLocation(harness.TestCase):
    def test_message_box_then_play_without_saving(self):
        with self.game(args=("--scores", "missing/vornhigh.kvx")) as g:
            x = g.display

            # The box comes before the game's window, which waits for it. Its
            # name is a UTF-8 WM_NAME, which xdotool's search does not read.
            def box():
                tree = x.run("xwininfo", "-root", "-tree", check=False)
                m = re.search(r"^\s*(0x[0-9a-f]+) \"Quarvellon\": \(\)\s+(\d+)x(\d+)", tree, re.M)
                return m and (m.group(1), int(m.group(2)), int(m.group(3)))
            found = harness.wait_until(box)
            self.assertIsNotNone(found, "no message box")
            wid, w, h = found
            self.assertLess(w * h, harness.WIDTH * harness.HEIGHT, "not a message box")
            self.assertIn(b"quarvellon: The high scores cannot be saved: missing/vornhigh.kvx: "
                          b"No such file or directory", g.stderr())
            x.run("xdotool", "windowfocus", "--sync", wid)
            x.run("xdotool", "key", "Return")
            g.wait_window()
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 1)
            self.assertEqual(g.stdout(), b"File could not be opened")
            self.assertFalse(os.path.exists(os.path.join(g.dir, "missing")))


if __name__ == "__main__":
    harness.main()
