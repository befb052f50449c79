"""An allocation that fails: the program ends with "Out of memory" and exit
code 1, writing nothing. The failure is injected by preloading qv_failnew,
which fails the first operator new of a size in a given range."""

import os
import unittest

import harness

FAILNEW = os.path.abspath(os.environ.get("QV_FAILNEW", os.path.join(harness._BUILD, "tests", "libqv_failnew.so")))
OLD = bytes(range(65, 75)) + b"\n\x01\x00\x02\x00" + b"MASTER-QERLO!\n\x63\x00\xc2\x03" * 19
# Allocations below the window backend's size (it holds a copy of the screen)
# and above every smaller one the start makes.
BACKEND_SIZES = (200000, 640 * 480 * 4 - 1)


class OutOfMemory(harness.TestCase):
    def run_failing(self, sizes, display):
        if not os.path.exists(FAILNEW):
            raise unittest.SkipTest("qv_failnew not built: " + FAILNEW)
        env = {"LD_PRELOAD": FAILNEW, "QV_FAIL_NEW": "%d:%d" % sizes}
        with self.game(display=display, env=env, files={harness.HIGHS: OLD}) as g:
            self.assertEqual(g.wait_exit(), 1)
            self.assertIn(b"qv_failnew: failing", g.stderr(), "nothing was injected")
            self.assertEqual(g.stdout(), b"Out of memory\n")
            self.assertEqual(g.file(harness.HIGHS), OLD)
            self.assertEqual(sorted(os.listdir(g.dir)), ["BOLD.CHR", harness.HIGHS])

    def test_creating_the_window_backend(self):
        # The backend holds a copy of the screen; nothing before it asks as much.
        self.run_failing(BACKEND_SIZES, display=None)


if __name__ == "__main__":
    harness.main()
