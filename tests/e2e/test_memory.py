"""An allocation that fails: the program ends with "Out of memory" and exit
code 1, writing nothing. The failure is injected by preloading qv_failnew,
which fails the first operator new of a size in a given range. And the
whole program under a limit of its address space (ulimit -v) over a range
of limits: every start and every quit ends with a message and exit code 1,
or as it should, never by a signal."""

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

    def test_under_a_range_of_address_space_limits(self):
        for mb in range(16, 66, 2):
            script = 'ulimit -v "$1" && exec "$0"'
            with self.subTest(limit_mb=mb), self.game(binary="/bin/sh",
                                                      args=["-c", script, harness.BINARY, str(mb * 1024)]) as g:
                def started():
                    if not g.running():
                        return "ended"
                    ids = g.display.run("xdotool", "search", "--onlyvisible", "--name",
                                        "^%s$" % harness.TITLE, check=False).split()
                    return "window" if ids else None
                how = harness.wait_until(started)
                if how == "window":
                    g.wait_window()  # its first screen drawn
                    g.terminate()
                code = g.wait_exit()
                said = g.stdout() + g.stderr()
                self.assertGreaterEqual(code, 0, "ended by signal %d: %r" % (-code, said))
                if how == "window":
                    self.assertEqual(code, 0, said)
                    self.assertIsNotNone(g.file(harness.HIGHS))
                elif b"error while loading shared libraries" not in said:
                    # Too little even for the system's loader is not the program's.
                    self.assertEqual(code, 1, said)
                    self.assertTrue(said.strip(), "exit code 1 without a message")

    def test_creating_the_window_backend(self):
        # The backend holds a copy of the screen; nothing before it asks as much.
        self.run_failing(BACKEND_SIZES, display=None)


if __name__ == "__main__":
    harness.main()
