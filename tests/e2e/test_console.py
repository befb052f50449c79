"""The program started without any display."""

import re
import subprocess
import unittest

import harness


class WithoutDisplay(unittest.TestCase):
    def test_graphics_error_on_the_console(self):
        for stdin in (subprocess.DEVNULL, "closed"):
            with self.subTest(stdin=stdin), harness.Game(display=None, stdin=stdin) as g:
                self.assertEqual(g.wait_exit(), 1)
                out = g.stdout()
                self.assertRegex(
                    out, re.compile(rb"\A\n\rQerlo''s Quarvellon!\n\r"
                                    rb"Graphics error: [^\n\r]+\n\r"
                                    rb"Press any key to halt:\n\r\Z"))
                self.assertIsNone(g.file(harness.HIGHS))


if __name__ == "__main__":
    harness.main()
