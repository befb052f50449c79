"""Ways the program ends from outside (the X server or the window lost, a
stopped X server, SIGHUP, signals ignored at the start), a failure message
written where nobody takes it, and where the arrow stands right after the
start."""

import contextlib
import os
import resource
import shutil
import signal
import struct
import subprocess
import tempfile

import harness
import test_game

BOARD = harness.dac_rgb(30, 0, 0)
MESSAGE = b"File could not be opened"


@contextlib.contextmanager
def stoppable_xvfb():
    """An Xvfb of the case's own, to be stopped (SIGSTOP); let go and ended
    on the way out."""
    x = harness.Xvfb()
    try:
        yield x
    finally:
        x.proc.send_signal(signal.SIGCONT)
        x.stop()


def default_record():
    return b"MASTER-QERLO!\n" + struct.pack("<hh", 99, 962)


class Endings(test_game.FourHolePlay, harness.TestCase):
    # The four-hole game with its hidden row known (frozen calendar clock).

    def half_typed_name(self, g):
        """Wins in the first row and types "BO" into name entry."""
        self.start(g)
        self.play(g, 0, test_game.hidden_row(test_game.SECOND))
        self.assertTrue(harness.wait_until(lambda: g.screen().pixel(270, 33) != harness.dac_rgb(20, 20, 20)),
                        "hidden row not revealed")
        g.key("space")  # the name is asked on a cleared screen
        self.assertTrue(harness.wait_until(lambda: g.screen().pixel(210, 60) == 0), "no name entry")
        g.type_name("BO")

    def test_losing_the_display_saves_the_name_typed_so_far(self):
        ways = {
            "X server killed": lambda x, g: x.proc.kill(),
            "xkill": lambda x, g: x.run("xkill", "-id", g.window),
            "window destroyed": lambda x, g: x.run("xdotool", "windowclose", g.window),
        }
        harness.require("xkill")
        for name, end in ways.items():
            x = harness.Xvfb()
            try:
                with self.subTest(name), harness.Game(display=x, env=harness.faketime_env(test_game.FROZEN)) as g:
                    self.half_typed_name(g)
                    end(x, g)
                    self.assertEqual(g.wait_exit(), 0, g.stdout() + g.stderr())
                    # One row, no second passed on the frozen clock.
                    self.assertEqual(g.file(harness.HIGHS),
                                     b"BO\n" + struct.pack("<hh", 1, 0) + default_record() * 19)
            finally:
                x.stop()

    def test_a_stopped_x_server_keeps_no_table_from_being_saved(self):
        with stoppable_xvfb() as x:
            with harness.Game(display=x, env=harness.faketime_env(test_game.FROZEN)) as g:
                self.half_typed_name(g)
                x.proc.send_signal(signal.SIGSTOP)
                g.terminate()
                want = b"BO\n" + struct.pack("<hh", 1, 0) + default_record() * 19
                # The tables are written before the window is taken down,
                # and the program ends, all while the server stays stopped:
                # neither waits on a display that does not answer.
                self.assertTrue(harness.wait_until(lambda: g.file(harness.HIGHS) == want), g.file(harness.HIGHS))
                self.assertEqual(g.wait_exit(), 0, g.stdout() + g.stderr())

    def test_a_quit_signal_while_a_frame_waits_on_a_stopped_x_server(self):
        with stoppable_xvfb() as x:
            with harness.Game(display=x, env=harness.faketime_env(test_game.FROZEN)) as g:
                self.start(g)
                # The arrow has moved as the server stops: the program's
                # next frame is due, and waits on the server that does not
                # answer (or is still to come when the signal arrives).
                g.move(200, 200)
                x.proc.send_signal(signal.SIGSTOP)
                g.terminate()
                # The game in progress is given up, the tables written, the
                # program ended, the server still stopped.
                self.assertTrue(harness.wait_until(lambda: g.file(harness.HIGHS) == default_record() * 20),
                                g.file(harness.HIGHS))
                self.assertEqual(g.wait_exit(), 0, g.stdout() + g.stderr())

    def test_signals_ignored_at_the_start_stay_ignored(self):
        # nohup ignores SIGHUP; a shell's trap "" ignores what it names.
        cases = {signal.SIGHUP: ("nohup", harness.BINARY),
                 signal.SIGINT: ("sh", "-c", 'trap "" INT; exec "$0"', harness.BINARY)}
        for sig, (binary, *args) in cases.items():
            with self.subTest(sig.name), self.game(binary=shutil.which(binary), args=args) as g:
                g.wait_window()
                before = g.capture().data
                g.terminate(sig)
                # A click answered after the signal was sent: the program
                # ran on past it. VIEW HIGHSCORES changes the screen.
                g.click(320, 245)
                self.assertTrue(harness.wait_until(lambda: not g.running() or g.capture().data != before),
                                "no answer to a click")
                self.assertTrue(g.running(), "ended by an ignored %s" % sig.name)
                g.terminate(signal.SIGTERM)
                self.assertEqual(g.wait_exit(), 0)
                self.assertEqual(g.file(harness.HIGHS), default_record() * 20)

    def test_sighup_ends_as_sigterm_does(self):
        with self.game() as g:
            g.wait_window()
            g.terminate(signal.SIGHUP)
            self.assertEqual(g.wait_exit(), 0)
            self.assertEqual(g.file(harness.HIGHS), default_record() * 20)

    def test_arrow_starts_where_the_game_puts_it(self):
        expected = harness.render_headless("wait 200\nsnapshot start.png\n")["start.png"]
        moved = harness.render_headless("move 100 100\nwait 200\nsnapshot moved.png\n")["moved.png"]
        x = harness.xvfb()
        # The window opens centred at scale 2: (160, 120) to (1440, 1080).
        cases = {"desktop pointer inside the window, focused": ((900, 700), True),
                 "desktop pointer outside, no focus": ((5, 5), False)}
        for name, ((px, py), focus) in cases.items():
            x.run("xdotool", "mousemove", str(px), str(py))
            with self.subTest(name), self.game() as g:
                if focus:
                    g.wait_window(drawn=False)
                else:
                    ids = harness.wait_until(lambda: x.run("xdotool", "search", "--onlyvisible", "--name",
                                                           "^%s$" % harness.TITLE, check=False).split())
                    self.assertTrue(ids, "no window")
                    g.window = ids[0]
                    g.geometry()
                for want, label in ((expected, "start"), (moved, "moved")):
                    if label == "moved":
                        g.move(100, 100)
                    bad = []

                    def settled():
                        bad[:] = harness.shows(g.capture(), want)
                        return not bad

                    self.assertTrue(harness.wait_until(settled), (label, bad))


class FailureMessage(harness.TestCase):
    """The console message and exit code 1 reach nobody (a pipe without a
    reader) or only in part (a file at its size limit): the program still
    ends with code 1, not by a signal."""

    def run_program(self, files, stdout, limit=None):
        work = tempfile.mkdtemp(prefix="qv-e2e-")
        try:
            shutil.copy(os.path.join(harness.SOURCE_DIR, "BOLD.CHR"), work)
            for name, make in files.items():
                make(os.path.join(work, name))
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}

            def setup():
                if limit is not None:
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

            return subprocess.run([harness.BINARY], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  stdout=stdout, stderr=subprocess.DEVNULL, preexec_fn=setup,
                                  timeout=harness.PATIENCE).returncode
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_message_written_nowhere_keeps_exit_code_one(self):
        # The high-score file that cannot be opened (a folder), and the
        # graphics start that fails (no display).
        messages = {"file could not be opened": {harness.HIGHS: os.mkdir}, "graphics error": {}}
        for what, files in messages.items():
            with self.subTest(what, stdout="pipe without a reader"):
                r, w = os.pipe()
                os.close(r)
                try:
                    self.assertEqual(self.run_program(files, w), 1)
                finally:
                    os.close(w)
            with self.subTest(what, stdout="file at its size limit"), tempfile.TemporaryFile() as out:
                self.assertEqual(self.run_program(files, out, limit=10), 1)
                out.seek(0)
                written = out.read()
                self.assertEqual(len(written), 10)
                if files:
                    self.assertEqual(written, MESSAGE[:10])


if __name__ == "__main__":
    harness.main()
