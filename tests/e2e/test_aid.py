"""The colour-vision aid in the real window: F9 puts the marks on the pegs
already drawn and takes them off again, the choice is written to the
settings file and read at the next start, and --symbols turns it on for one
run without changing the file."""

import os
import shutil
import stat
import tempfile

import harness

START_GAME = (320, 293)
EXIT = (585, 380)
# Colour 2 of the four-hole column (dark grey) carries a white dot at its
# centre; colour 1 (white) a black ring, 5 pixels right of its centre.
GREY_PEG, WHITE_PEG = (28, 158), (28 + 5, 117)
GREY, WHITE, BLACK = harness.dac_rgb(10, 10, 10), 0xFFFFFF, 0x000000


class Aid(harness.TestCase):
    def setUp(self):
        self.config = tempfile.mkdtemp(prefix="qv-e2e-config-")
        self.settings = os.path.join(self.config, "quarvellon", "settings")

    def tearDown(self):
        shutil.rmtree(self.config, ignore_errors=True)

    def start(self, *args):
        g = self.game(env={"XDG_CONFIG_HOME": self.config}, args=args)
        g.wait_window()
        g.click(*START_GAME)
        self.assertTrue(harness.wait_until(lambda: g.pixel(270, 445) == BLACK), "no board")
        return g

    def marks(self, g, on):
        want = (WHITE, BLACK) if on else (GREY, WHITE)
        shown = lambda: (g.pixel(*GREY_PEG), g.pixel(*WHITE_PEG)) == want
        self.assertTrue(harness.wait_until(shown), "marks %s expected" % ("on" if on else "off"))

    def leave(self, g):
        g.click(*EXIT)
        g.key("Escape")
        self.assertEqual(g.wait_exit(), 0)

    def settings_file(self):
        if not os.path.exists(self.settings):
            return None
        with open(self.settings, "rb") as f:
            return f.read()

    def test_f9_switches_the_marks_and_the_choice_is_kept(self):
        with self.start() as g:
            self.marks(g, False)
            g.key("F9")
            self.marks(g, True)
            self.assertEqual(self.settings_file(), b"symbols=1\n")
            self.leave(g)
        with self.start() as g:
            self.marks(g, True)
            g.key("F9")
            self.marks(g, False)
            self.assertEqual(self.settings_file(), b"symbols=0\n")
            self.leave(g)
        self.assertEqual(sorted(os.listdir(os.path.dirname(self.settings))), ["settings"])

    def test_symbols_option_and_damaged_settings(self):
        os.makedirs(os.path.dirname(self.settings))
        with open(self.settings, "wb") as f:
            f.write(b"\xff\x00symbols=maybe\n")
        with self.start() as g:
            self.marks(g, False)
            self.leave(g)
        with self.start("--symbols") as g:
            self.marks(g, True)
            self.leave(g)
        self.assertEqual(self.settings_file(), b"\xff\x00symbols=maybe\n")

    def test_the_players_lines_and_link_are_kept(self):
        # The settings are a link into the player's own folder of files.
        mine = os.path.join(self.config, "dotfiles", "quarvellon.conf")
        os.makedirs(os.path.dirname(mine))
        os.makedirs(os.path.dirname(self.settings))
        with open(mine, "wb") as f:
            f.write(b"# my note\nsymbols=0\ncolour=blue")
        os.symlink("../dotfiles/quarvellon.conf", self.settings)
        with self.start() as g:
            self.marks(g, False)
            g.key("F9")
            self.marks(g, True)
            want = b"# my note\nsymbols=1\ncolour=blue"
            self.assertTrue(harness.wait_until(lambda: self.settings_file() == want), self.settings_file())
            self.leave(g)
        self.assertEqual(os.readlink(self.settings), "../dotfiles/quarvellon.conf")
        self.assertEqual(sorted(os.listdir(os.path.dirname(self.settings))), ["settings"])
        self.assertEqual(sorted(os.listdir(os.path.dirname(mine))), ["quarvellon.conf"])

    def test_a_fifo_as_the_settings_is_neither_waited_on_nor_replaced(self):
        os.makedirs(os.path.dirname(self.settings))
        os.mkfifo(self.settings)
        with self.start() as g:  # the window comes up: the start does not wait on it
            self.marks(g, False)
            g.key("F9")
            self.marks(g, True)
            line = b"Settings not saved: %s: not a regular file\n" % self.settings.encode()
            self.assertTrue(harness.wait_until(lambda: line in g.stderr()), g.stderr())
            self.leave(g)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.settings).st_mode))
        self.assertEqual(os.listdir(os.path.dirname(self.settings)), ["settings"])


if __name__ == "__main__":
    harness.main()
