"""Drives the real quarvellon binary in a virtual X display (Xvfb).

A test starts the program in a scratch working directory, finds its window,
moves and clicks the pointer in screen coordinates (0..639, 0..479; the
harness converts them to window pixels for the scale the window has), types
keys, closes the window as a window manager would, reads screen pixels from a
capture of the window and waits for the program to end.

    import harness

    class Menu(harness.TestCase):
        def test_escape(self):
            with self.game() as g:
                g.wait_window()
                g.key("Escape")
                self.assertEqual(g.wait_exit(), 0)

    if __name__ == "__main__":
        harness.main()

Paths come from the environment (CTest sets them): QV_BINARY (the program),
QV_XCLOSE (qv_xclose, which closes a window), QV_SCREENSHOT
(tools/screenshot), QV_SOURCE_DIR (for BOLD.CHR); QV_BUILD_DIR gives
defaults for the first three. A test module whose tools are missing exits
with SKIP (77).
"""

import ctypes
import ctypes.util
import glob
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SKIP = 77
WIDTH, HEIGHT = 640, 480
TITLE = "Quarvellon"
HIGHS = "vornhigh.kvx"

_HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.environ.get("QV_SOURCE_DIR", os.path.dirname(os.path.dirname(_HERE))))
_BUILD = os.path.abspath(os.environ.get("QV_BUILD_DIR", os.path.join(SOURCE_DIR, "build")))
# Absolute, since the program and the tools run in scratch directories.
BINARY = os.path.abspath(os.environ.get("QV_BINARY", os.path.join(_BUILD, "quarvellon")))
XCLOSE = os.path.abspath(os.environ.get("QV_XCLOSE", os.path.join(_BUILD, "tests", "qv_xclose")))
SCREENSHOT = os.path.abspath(os.environ.get("QV_SCREENSHOT", os.path.join(_BUILD, "tools", "screenshot")))

# How long a wait goes on before the test gives up: a guard against a hang,
# never a measure of speed. Every wait ends as soon as what it waits for is
# there, so a busy machine only makes the run longer.
PATIENCE = float(os.environ.get("QV_E2E_PATIENCE", "90"))


def _die_with_parent():
    # The child gets SIGKILL if the test runner dies (a CTest timeout).
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def require(*programs):
    """Skips the test unless every program is found (on PATH or as a path)."""
    missing = [p for p in programs if not (shutil.which(p) or os.access(p, os.X_OK))]
    if missing:
        raise unittest.SkipTest("not installed: " + ", ".join(missing))


def hidden_row(second, holes=4, colours=8):
    """The hidden row a game started at calendar `second` draws: `holes` codes
    1..`colours`, from the generator's recurrence."""
    state, row = second & 0xFFFF, []
    for _ in range(holes):
        state = (state * 22695477 + 1) & 0xFFFFFFFF
        row.append(((state >> 16) & 0x7FFF) * colours // 32768 + 1)
    return row


def record(name, rows, seconds):
    """One high-score record as the file holds it: the name (bytes) and its
    newline, then rows and seconds as 16-bit words, low byte first."""
    return name + b"\n" + struct.pack("<hh", rows, seconds)


DEFAULT_RECORD = record(b"MASTER-QERLO!", 99, 962)
DEFAULT_FILE = DEFAULT_RECORD * 20


def dac_rgb(r, g, b):
    """0xRRGGBB shown for a DAC colour of 6-bit channels."""
    s = lambda v: ((v & 63) * 255 + 31) // 63
    return (s(r) << 16) | (s(g) << 8) | s(b)


def faketime_env(when="2030-01-01 12:00:00"):
    """Environment that freezes the calendar clock at `when` (UTC); the
    monotonic clock keeps running, so waits still end."""
    libs = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not libs:
        raise unittest.SkipTest("libfaketime not installed")
    return {"LD_PRELOAD": libs[0], "FAKETIME": when,
            "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"}


def wait_until(predicate, timeout=None, step=0.02):
    """Polls `predicate` until it returns a true value; returns that value,
    or None once `timeout` seconds (PATIENCE unless given) have passed."""
    timeout = PATIENCE if timeout is None else timeout
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(step)


class Image:
    """An RGB picture: `pixel(x, y)` gives 0xRRGGBB."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(blob):
        # Header fields may be separated by comment lines (ImageMagick writes one).
        m = re.match(rb"P6(?:\s+|#[^\n]*\n)+(\d+)(?:\s+|#[^\n]*\n)+(\d+)"
                     rb"(?:\s+|#[^\n]*\n)+(\d+)\s", blob)
        if not m or int(m.group(3)) != 255:
            raise ValueError("not an 8-bit PPM")
        w, h = int(m.group(1)), int(m.group(2))
        data = blob[m.end():m.end() + 3 * w * h]
        if len(data) != 3 * w * h:
            raise ValueError("short PPM")
        return Image(w, h, data)

    @staticmethod
    def from_xwd(blob):
        """The picture of an xwd dump of a 24-bit TrueColor window (32 bits
        a pixel); None for any other kind, which ImageMagick then reads."""
        if len(blob) < 100:
            return None
        f = struct.unpack(">25I", blob[:100])
        header, version, form, width, height = f[0], f[1], f[2], f[4], f[5]
        order, bpp, per_line, masks, colours = f[7], f[11], f[12], f[14:17], f[19]
        if version != 7 or form != 2 or bpp != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
            return None
        start = header + 12 * colours
        data = blob[start:start + per_line * height]
        if len(data) != per_line * height or per_line < 4 * width:
            return None
        if per_line != 4 * width:
            data = b"".join(data[y * per_line:y * per_line + 4 * width] for y in range(height))
        rgb = bytearray(3 * width * height)
        r, g, b = (2, 1, 0) if order == 0 else (1, 2, 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[r::4], data[g::4], data[b::4]
        return Image(width, height, bytes(rgb))

    @staticmethod
    def load(path):
        """Reads any picture ImageMagick knows (PNG, XWD, ...)."""
        out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"],
                             check=True, capture_output=True).stdout
        return Image.from_ppm(out)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        r, g, b = self.data[i:i + 3]
        return (r << 16) | (g << 8) | b

    def row(self, y):
        return self.data[3 * y * self.width:3 * (y + 1) * self.width]

    def save(self, path):
        """Writes the picture as PNG (or whatever the file name says)."""
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        subprocess.run(["convert", "ppm:-", path], input=header + self.data, check=True)


class Viewport:
    """Where the 640 x 480 screen lies in a window: the same rule as the
    program's (largest whole scale, centred, top-left when too small)."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.scale = max(1, min(width // WIDTH, height // HEIGHT))
        self.x = max(0, (width - WIDTH * self.scale) // 2)
        self.y = max(0, (height - HEIGHT * self.scale) // 2)

    def to_window(self, x, y):
        s = self.scale
        return self.x + x * s + s // 2, self.y + y * s + s // 2


class Xvfb:
    """A virtual X server on a free display number, key auto-repeat off."""

    def __init__(self, width=1600, height=1200):
        require("Xvfb", "xdotool", "xwd", "convert")
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        os.close(wfd)
        number = b""
        end = time.monotonic() + PATIENCE
        while not number.endswith(b"\n") and time.monotonic() < end:
            ready, _, _ = select.select([rfd], [], [], 0.1)
            if ready:
                chunk = os.read(rfd, 16)
                if not chunk:
                    break
                number += chunk
        os.close(rfd)
        if not number.strip().isdigit():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.strip().decode()
        self.width, self.height = width, height
        if shutil.which("xset"):
            self.run("xset", "r", "off")

    def env(self):
        return {"DISPLAY": self.display}

    def run(self, *cmd, check=True):
        """Runs an X client on this display; returns its standard output."""
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(cmd, env=env, check=check, capture_output=True,
                              text=True, timeout=PATIENCE).stdout

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Game:
    """One run of the program in a fresh working directory.

    `display`: an Xvfb, or None for a run without any display.
    `files`: {name: bytes} put into the working directory first (a name
    may hold folders, which are made); `folders`: empty folders made there.
    `bold_font`: copy the shipped BOLD.CHR there.
    `env`: extra environment (e.g. faketime_env()).
    `stdin`: what standard input is (default /dev/null; "closed" closes it).
    `binary`, `args`: another program file (an installed one), its arguments.
    `home`: the working directory is also $HOME, and $XDG_DATA_HOME and
    $XDG_CONFIG_HOME are unset unless `env` sets them.
    """

    def __init__(self, display=None, files=None, bold_font=True, env=None,
                 stdin=subprocess.DEVNULL, binary=None, args=(), home=False, folders=()):
        binary = binary or BINARY
        if not os.access(binary, os.X_OK):
            raise RuntimeError("program not built: " + binary)
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="qv-e2e-")
        self._logs = tempfile.mkdtemp(prefix="qv-e2e-log-")
        if bold_font:
            shutil.copy(os.path.join(SOURCE_DIR, "BOLD.CHR"), self.dir)
        for name, data in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(self.dir, name)), exist_ok=True)
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        for name in folders:
            os.makedirs(os.path.join(self.dir, name), exist_ok=True)

        run_env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        if display:
            run_env.update(display.env())
        if home:
            run_env.pop("XDG_DATA_HOME", None)
            run_env.pop("XDG_CONFIG_HOME", None)
            run_env["HOME"] = self.dir
        run_env.update(env or {})

        closed = stdin == "closed"
        self._out = open(os.path.join(self._logs, "stdout"), "wb")
        self._err = open(os.path.join(self._logs, "stderr"), "wb")

        def child_setup():
            _die_with_parent()
            if closed:
                os.close(0)

        try:
            self.proc = subprocess.Popen(
                [binary, *args], cwd=self.dir, env=run_env,
                stdin=subprocess.DEVNULL if closed else stdin,
                stdout=self._out, stderr=self._err, preexec_fn=child_setup)
        except OSError:
            self._out.close()
            self._err.close()
            shutil.rmtree(self.dir, ignore_errors=True)
            shutil.rmtree(self._logs, ignore_errors=True)
            raise
        self.window = None
        self.view = None
        self.origin = (0, 0)

    # Lifetime

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._out.close()
        self._err.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        shutil.rmtree(self._logs, ignore_errors=True)

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=None):
        """The exit code; fails the test if the program is still running
        after `timeout` seconds (PATIENCE unless given)."""
        timeout = PATIENCE if timeout is None else timeout
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("program still running after %.1f s" % timeout)

    def stdout(self):
        with open(self._out.name, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self._err.name, "rb") as f:
            return f.read()

    def file(self, name):
        """Bytes of a file in the working directory, or None."""
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    # The window

    def _x(self, *cmd, check=True):
        return self.display.run(*cmd, check=check)

    def wait_window(self, timeout=None, drawn=True):
        """Waits until the window is shown, gives it the keyboard focus and
        returns its id. With `drawn`, also waits until the window shows
        something other than black: the program has drawn its first screen
        (keys typed before the menu is up are dropped by the menu itself)."""
        def find():
            if not self.running():
                raise AssertionError("program ended (code %s) before its window appeared: %r"
                                     % (self.proc.returncode, self.stdout() + self.stderr()))
            ids = self._x("xdotool", "search", "--onlyvisible", "--name",
                          "^%s$" % TITLE, check=False).split()
            return ids[0] if ids else None
        wid = wait_until(find, timeout)
        if not wid:
            raise AssertionError("no window titled %r" % TITLE)
        self.window = wid
        self._x("xdotool", "windowfocus", "--sync", wid)
        self.geometry()
        if drawn and not wait_until(lambda: self.capture().data.strip(b"\0"), timeout):
            raise AssertionError("the window stayed black")
        return wid

    def dismiss_message_box(self, timeout=None):
        """Waits for the message box the program shows before its window
        (a small top-level window named like it; the name is a UTF-8
        WM_NAME, which xdotool's search does not read), checks that it is
        not the game's window, and answers it with Return."""
        def box():
            if not self.running():
                raise AssertionError("program ended (code %s) before its message box"
                                     % self.proc.returncode)
            tree = self._x("xwininfo", "-root", "-tree", check=False)
            m = re.search(r'^\s*(0x[0-9a-f]+) "%s": \(\)\s+(\d+)x(\d+)' % TITLE, tree, re.M)
            return m and (m.group(1), int(m.group(2)), int(m.group(3)))
        found = wait_until(box, timeout)
        if not found:
            raise AssertionError("no message box")
        wid, w, h = found
        if w * h >= WIDTH * HEIGHT:
            raise AssertionError("a window of %dx%d, not a message box" % (w, h))
        self._x("xdotool", "windowfocus", "--sync", wid)
        self._x("xdotool", "key", "Return")

    def geometry(self):
        """(x, y, width, height) of the window's client area; updates the
        viewport used for coordinates."""
        out = self._x("xdotool", "getwindowgeometry", "--shell", self.window)
        g = dict(line.split("=", 1) for line in out.split())
        x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        self.view = Viewport(w, h)
        self.origin = (x, y)
        return x, y, w, h

    def resize(self, width, height):
        """Moves the window to the top-left of the display and gives its
        client area the size asked for, as a user dragging its border would."""
        self._x("xdotool", "windowmove", self.window, "0", "0")
        self._x("xdotool", "windowsize", self.window, str(width), str(height))
        if not wait_until(lambda: self.geometry()[2:] == (width, height)):
            raise AssertionError("window not resized to %dx%d" % (width, height))

    # Input, in screen coordinates

    def move(self, x, y):
        wx, wy = self.view.to_window(x, y)
        # The arrow follows the desktop pointer from its first move after the
        # start: a pointer already standing there (left by an earlier run) is
        # moved off and back, so that the move is one.
        root = (self.origin[0] + wx, self.origin[1] + wy)
        if getattr(self.display, "pointer", None) == root:
            self._x("xdotool", "mousemove", "--window", self.window, str(wx + 1), str(wy))
        self._x("xdotool", "mousemove", "--window", self.window, str(wx), str(wy))
        self.display.pointer = root

    def down(self, button="left"):
        self._x("xdotool", "mousedown", _BUTTONS[button])

    def up(self, button="left"):
        self._x("xdotool", "mouseup", _BUTTONS[button])

    def click(self, x, y, button="left"):
        """A move, a press and a release, in that order: the program takes
        them in the order they come, however close together."""
        self.move(x, y)
        self.down(button)
        self.up(button)

    def key(self, *keysyms):
        """X key names: Escape, Return, BackSpace, Tab, Up, F1, ctrl+a, ..."""
        self._x("xdotool", "key", "--delay", "30", *keysyms)

    def type(self, text):
        self._x("xdotool", "type", "--delay", "30", "--", text)

    def type_name(self, text):
        """Types into name entry one character at a time, each once the
        window shows the one before: name entry drops the keys that come
        while it draws, as the DOS game did."""
        for c in text:
            before = self.capture().data
            self.type(c)
            if not wait_until(lambda: self.capture().data != before):
                raise AssertionError("%r typed, the window did not change" % c)

    def close_window(self):
        """The window manager's close: WM_DELETE_WINDOW."""
        subprocess.run([XCLOSE, self.window], env=dict(os.environ, DISPLAY=self.display.display),
                       check=True, timeout=PATIENCE)

    def terminate(self, sig=signal.SIGTERM):
        self.proc.send_signal(sig)

    # Pictures

    def capture(self):
        """The window's client area as shown, in window pixels."""
        xwd = subprocess.run(["xwd", "-id", self.window, "-silent"],
                             env=dict(os.environ, DISPLAY=self.display.display),
                             check=True, capture_output=True, timeout=PATIENCE).stdout
        image = Image.from_xwd(xwd)
        if image:
            return image
        ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd,
                             check=True, capture_output=True, timeout=PATIENCE).stdout
        return Image.from_ppm(ppm)

    def screen(self, shot=None):
        """The 640 x 480 screen read back from a capture (one window pixel
        per screen pixel)."""
        shot = shot or self.capture()
        v = Viewport(shot.width, shot.height)
        s = v.scale
        # The screen pixels the window holds in each row; the rest are black.
        n = min(WIDTH, max(0, (shot.width - v.x + s - 1) // s))
        black = b"\0" * 3 * (WIDTH - n)
        rows = []
        for y in range(HEIGHT):
            wy = v.y + y * s
            if wy >= shot.height:
                rows.append(b"\0" * 3 * WIDTH)
                continue
            line = shot.row(wy)[3 * v.x:3 * (v.x + (n - 1) * s + 1)]
            row = bytearray(3 * n)
            row[0::3], row[1::3], row[2::3] = line[0::3 * s], line[1::3 * s], line[2::3 * s]
            rows.append(bytes(row) + black)
        return Image(WIDTH, HEIGHT, b"".join(rows))

    def pixel(self, x, y, shot=None):
        """0xRRGGBB of screen pixel (x, y)."""
        shot = shot or self.capture()
        v = Viewport(shot.width, shot.height)
        wx, wy = v.x + x * v.scale, v.y + y * v.scale
        return shot.pixel(wx, wy) if wx < shot.width and wy < shot.height else 0


_BUTTONS = {"left": "1", "right": "3"}


def shows(shot, expected):
    """Differences between a window capture and the 640 x 480 picture it
    should show: each screen pixel a scale x scale block, black bars around.
    Returns a list of up to 10 (x, y, got, wanted) in window pixels."""
    v = Viewport(shot.width, shot.height)
    s = v.scale
    bad = []
    black = b"\0\0\0"
    lines = {}
    for wy in range(shot.height):
        sy = (wy - v.y) // s if wy >= v.y else -1
        if not 0 <= sy < HEIGHT:
            sy = -1
        line = lines.get(sy)
        if line is None:
            if sy >= 0:
                src = expected.row(sy)
                line = (black * v.x + b"".join(src[3 * i:3 * i + 3] * s for i in range(WIDTH))
                        + black * max(0, shot.width - v.x - WIDTH * s))[:3 * shot.width]
            else:
                line = black * shot.width
            lines[sy] = line
        got = shot.row(wy)
        if got != line:
            for wx in range(shot.width):
                if got[3 * wx:3 * wx + 3] != line[3 * wx:3 * wx + 3]:
                    bad.append((wx, wy, got[3 * wx:3 * wx + 3].hex(), line[3 * wx:3 * wx + 3].hex()))
                    if len(bad) >= 10:
                        return bad
    return bad


def render_headless(script, files=None, bold_font=True):
    """Plays `script` (the tools/screenshot language) headless and returns
    {snapshot name: Image}."""
    require("convert")
    if not os.access(SCREENSHOT, os.X_OK):
        raise unittest.SkipTest("screenshot tool not built: " + SCREENSHOT)
    work = tempfile.mkdtemp(prefix="qv-e2e-shot-")
    try:
        if bold_font:
            shutil.copy(os.path.join(SOURCE_DIR, "BOLD.CHR"), work)
        for name, data in (files or {}).items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        with open(os.path.join(work, "script"), "w") as f:
            f.write(script)
        out = os.path.join(work, "out")
        subprocess.run([SCREENSHOT, "script", out], cwd=work, check=True,
                       capture_output=True, timeout=PATIENCE)
        return {name: Image.load(os.path.join(out, name)) for name in os.listdir(out)}
    finally:
        shutil.rmtree(work, ignore_errors=True)


_xvfb = None


def xvfb():
    """The Xvfb shared by the tests of this process (1600 x 1200, so the
    window opens at scale 2); started on first use."""
    global _xvfb
    if _xvfb is None:
        _xvfb = Xvfb()
    return _xvfb


class TestCase(unittest.TestCase):
    """Base class: `self.game(...)` starts the program on the shared Xvfb."""

    def game(self, **kwargs):
        kwargs.setdefault("display", xvfb())
        return Game(**kwargs)

    def save_failure(self, image, name):
        """Keeps a picture for a failing test under QV_E2E_ARTIFACTS (or the
        temp directory); returns the path."""
        where = os.environ.get("QV_E2E_ARTIFACTS", tempfile.gettempdir())
        path = os.path.join(where, "%s-%s.png" % (self.id().split(".")[-1], name))
        image.save(path)
        return path

    def settle(self, g, expected, name, timeout=None):
        """Waits until the window of `g` shows the 640 x 480 picture
        `expected` and returns the capture; fails naming the first
        differences, with the window's picture and the expected one kept
        (save_failure)."""
        state = {}

        def same():
            state["shot"] = g.capture()
            state["bad"] = shows(state["shot"], expected)
            return not state["bad"]

        if not wait_until(same, timeout=timeout):
            got = self.save_failure(state["shot"], name)
            want = self.save_failure(expected, name + "-expected")
            self.fail("window differs from %s at %s (saved %s, %s)" % (name, state["bad"], got, want))
        return state["shot"]


def window_manager_ready(display):
    """Waits until the window manager of `display` manages a window: a small
    window of the harness's own is mapped, again as long as the manager has
    not framed it (one still starting up may drop the request, and a
    program whose window it drops waits for ever); True once framed."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    for f in (x11.XMapWindow, x11.XDestroyWindow):
        f.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
        [ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_uint)]
    d = x11.XOpenDisplay(display.encode())
    if not d:
        raise AssertionError("cannot open display " + display)
    root = x11.XDefaultRootWindow(d)
    probe = x11.XCreateSimpleWindow(d, root, 0, 0, 8, 8, 0, 0, 0)

    def framed():
        x11.XMapWindow(d, probe)  # nothing once it is mapped
        x11.XSync(d, 0)
        r, parent, children, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p(), ctypes.c_uint()
        if not x11.XQueryTree(d, probe, ctypes.byref(r), ctypes.byref(parent), ctypes.byref(children),
                              ctypes.byref(n)):
            return False
        if children:
            x11.XFree(children)
        return parent.value != root

    try:
        return bool(wait_until(framed, step=0.1))
    finally:
        x11.XDestroyWindow(d, probe)
        x11.XCloseDisplay(d)


class WindowManagerCase(TestCase):
    """Base class of cases on a display of their own (`cls.x`) where a window
    manager (openbox) runs."""

    @classmethod
    def setUpClass(cls):
        require("openbox", "xprop")
        cls.x = Xvfb()
        cls.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=cls.x.display),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        if not wait_until(lambda: "window id" in cls.x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                            check=False)) or \
                not window_manager_ready(cls.x.display):
            cls.tearDownClass()
            raise AssertionError("the window manager did not start")

    @classmethod
    def tearDownClass(cls):
        cls.wm.terminate()
        cls.wm.wait()
        cls.x.stop()


def main():
    """Runs the module's tests; 1 on any failure or when no test ran, else
    exit code 77 (CTest's skip) when any test was skipped, so that CTest
    counts every skip (.ci/run fails on one it does not allow)."""
    try:
        prog = unittest.main(exit=False, verbosity=2)
    finally:
        if _xvfb:
            _xvfb.stop()
    r = prog.result
    if not r.wasSuccessful():
        sys.exit(1)
    if not r.testsRun and not r.skipped:
        print("no test ran", file=sys.stderr)
        sys.exit(1)
    if r.skipped:
        for test, why in r.skipped:
            print("SKIPPED: %s: %s" % (getattr(test, "test_case", test).id(), why), file=sys.stderr)
        sys.exit(SKIP)
    sys.exit(0)
