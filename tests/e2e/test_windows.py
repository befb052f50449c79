"""The Windows program (./windows.sh) under Wine in Xvfb, beside this
build's: the menu's picture pixel for pixel, a game won by keys stored as
the same bytes, F12's picture, F9 twice remembered over a restart, Escape,
the window's close and the session's end ending with code 0, the tables
saved; the installer installed and removed silently with the player's
scores kept; what the zip and the program hold, and the same bytes when the
packages are made again a day later. Every Windows run is a portable copy in a scratch folder (the
program, SDL2.dll, BOLD.CHR), in a Wine prefix of its own inside the Windows
build folder, with the calendar frozen as in test_game.py.

QV_WINDOWS_BUILD names the Windows build folder (default build-windows
beside this build's source). Skips, saying why, when that build or Wine is
missing."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import harness
from test_game import FROZEN, SECOND, VARIT, FourHolePlay, name_entry_shown

WINDOWS_BUILD = os.path.abspath(os.environ.get("QV_WINDOWS_BUILD",
                                               os.path.join(harness.SOURCE_DIR, "build-windows")))
EXE = os.path.join(WINDOWS_BUILD, "quarvellon.exe")
DLL = os.path.join(WINDOWS_BUILD, "SDL2.dll")
PACKAGE = "quarvellon-1.0.0-windows-x86_64"
ZIP = os.path.join(WINDOWS_BUILD, PACKAGE + ".zip")
SETUP = os.path.join(WINDOWS_BUILD, PACKAGE + "-setup.exe")
WINE_RUN = os.path.join(harness.SOURCE_DIR, "scripts", "wine-run.sh")
# The prefix of these runs: made under the frozen clock, which its
# wineserver must share for the programs to see it.
PREFIX = os.path.join(WINDOWS_BUILD, "wine-e2e")
ROOT = os.path.join(PREFIX, "root")

MENU_STRIP = harness.dac_rgb(30, 0, 0)
BLACK = 0x000000
COLOUR_KEYS = ["1", "2", "3", "4", "5", "6", "7", "8"]
# What a program of the system may import besides SDL2.dll.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
               "advapi32.dll", "msvcrt.dll", "imm32.dll", "setupapi.dll", "version.dll", "winmm.dll"}


def wine_env():
    return {k: v for k, v in harness.faketime_env(FROZEN).items()}


def require_windows_build():
    harness.require("wine", "wineserver")
    for path in (EXE, DLL):
        if not os.path.exists(path):
            raise unittest.SkipTest("the Windows build is not made (./windows.sh): no " + path)


def wineserver(*args):
    subprocess.run(["wineserver", *args], env=dict(os.environ, WINEPREFIX=ROOT), check=False,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)


def setUpModule():
    if not (os.path.exists(EXE) and shutil.which("wine")):
        return  # each case skips, saying why
    # A wineserver started by an earlier run without the frozen clock is
    # ended; the first program here starts the one these runs share.
    wineserver("-k")


def tearDownModule():
    # Nothing of Wine outlives the test (it would hold the test's output).
    if os.path.isdir(ROOT):
        wineserver("-k")


def portable_copy():
    """A portable copy's files: the program, SDL2.dll (BOLD.CHR comes with
    every harness.Game)."""
    files = {}
    for path in (EXE, DLL):
        with open(path, "rb") as f:
            files[os.path.basename(path)] = f.read()
    return files


def pe_imports(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                         check=True).stdout
    return {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}, out


class WindowsProgram(harness.TestCase):
    def setUp(self):
        require_windows_build()
        harness.require("convert")

    def windows_game(self, files=None, args=(), bold_font=True):
        """The Windows program as a portable copy in a scratch folder."""
        all_files = portable_copy()
        all_files.update(files or {})
        return self.game(binary=WINE_RUN, args=(PREFIX, "quarvellon.exe", *args), files=all_files,
                         bold_font=bold_font, env=wine_env())

    def linux_game(self, **kwargs):
        return self.game(env=harness.faketime_env(FROZEN), **kwargs)

    def wait_window(self, g):
        # Wine's first start in a prefix makes it: longer than a window.
        return g.wait_window()

    def menu_up(self, g):
        self.assertTrue(harness.wait_until(lambda: g.screen().pixel(22, 460) == MENU_STRIP), "no menu")

    def leave(self, g, name):
        """The pause, the name, the menu, Escape: the exit code and the file."""
        g.key("space")
        self.assertTrue(harness.wait_until(lambda: name_entry_shown(g.screen())), "no name entry")
        g.type_name(name)
        g.key("Return")
        self.menu_up(g)
        g.key("Escape")
        return g.wait_exit(), g.file(harness.HIGHS)

    def win_by_keys(self, g, name):
        hidden = harness.hidden_row(SECOND)
        self.wait_window(g)
        g.key("Up", "Up", "Up", "Up", "Down", "Down", "Return")
        self.assertTrue(harness.wait_until(
            lambda: (lambda s: s.pixel(270, 445) == BLACK and s.pixel(210, 60) == MENU_STRIP)(g.screen())),
            "no board")
        g.key(*[COLOUR_KEYS[c - 1] for c in hidden])
        # GO! once the row is full, the pause's key once the row is revealed:
        # a key that comes before the pause begins is dropped by it.
        pegs = [harness.dac_rgb(*FourHolePlay.dac(VARIT[c - 1])) for c in hidden]
        self.assertTrue(harness.wait_until(
            lambda: [g.pixel(270 + 45 * j - 6, 35 + 41 * 10) for j in range(4)] == pegs), "no pegs placed")
        g.key("g")
        self.assertTrue(harness.wait_until(lambda: [g.pixel(270 + 45 * j, 33) for j in range(4)] == pegs),
                        "the row was not revealed")
        return self.leave(g, name)

    def test_the_menu_is_the_linux_builds_pixel_for_pixel(self):
        px, py = 200, 150
        expected = harness.render_headless("move %d %d\nwait 200\nsnapshot menu.png\n" % (px, py))["menu.png"]
        with self.linux_game() as g:
            g.wait_window()
            g.move(px, py)
            linux = g.screen(self.settle(g, expected, "linux"))
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
        with self.windows_game() as g:
            self.wait_window(g)
            _, _, w, h = g.geometry()
            self.assertEqual((w, h), (1280, 960), "not the whole scale the display takes")
            g.move(px, py)
            windows = g.screen(self.settle(g, linux, "windows"))
            self.assertEqual(windows.data, linux.data)
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)

    def test_a_game_won_by_keys_is_stored_as_the_linux_build_stores_it(self):
        with self.linux_game() as g:
            code, linux = self.win_by_keys(g, "GC12")
            self.assertEqual(code, 0)
        with self.windows_game() as g:
            code, windows = self.win_by_keys(g, "GC12")
            self.assertEqual(code, 0)
            self.assertEqual([n for n in os.listdir(g.dir) if n.startswith(".")], [], "temporaries left")
        self.assertEqual(linux, harness.record(b"GC12", 1, 0) + harness.DEFAULT_RECORD * 19)
        self.assertEqual(windows, linux)

    def test_f12_saves_the_picture_the_window_shows_beside_the_program(self):
        with self.windows_game() as g:
            self.wait_window(g)
            g.move(300, 200)
            shown = g.screen(self.settle(g, harness.render_headless(
                "move 300 200\nwait 200\nsnapshot menu.png\n")["menu.png"], "menu"))
            g.key("F12")
            pictures = lambda: [n for n in os.listdir(g.dir) if re.match(r"quarvellon-\d{8}-\d{6}\.png$", n)]
            self.assertTrue(harness.wait_until(pictures), "no picture")
            self.assertEqual(pictures(), ["quarvellon-20300101-120000.png"])
            self.assertEqual(harness.Image.load(os.path.join(g.dir, pictures()[0])).data, shown.data)
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
            self.assertIn(b"Screenshot saved: ", g.stderr())

    def test_f9_twice_is_remembered_over_a_restart(self):
        with self.windows_game() as g:
            self.wait_window(g)
            self.menu_up(g)
            for want in (b"symbols=1\n", b"symbols=0\n", b"symbols=1\n"):
                g.key("F9")
                self.assertTrue(harness.wait_until(lambda: g.file("settings") == want),
                                "settings hold %r, not %r" % (g.file("settings"), want))
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
            self.assertNotIn(b"Settings not saved", g.stderr())
            saved = g.file("settings")
        # The next start begins with the aid on: F9 turns it off.
        with self.windows_game(files={"settings": saved}) as g:
            self.wait_window(g)
            self.menu_up(g)
            g.key("F9")
            self.assertTrue(harness.wait_until(lambda: g.file("settings") == b"symbols=0\n"))
            g.close_window()
            self.assertEqual(g.wait_exit(), 0, "the window's close")
            self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)


    def test_the_sessions_end_saves_the_tables(self):
        # Log off or shut down, as Wine plays it: every window is told the
        # session ends (WM_QUERYENDSESSION, WM_ENDSESSION), then the
        # programs left are ended.
        with self.windows_game() as g:
            self.wait_window(g)
            self.menu_up(g)
            self.assertIsNone(g.file(harness.HIGHS))
            subprocess.run([WINE_RUN, PREFIX, "wineboot", "--end-session"], env=dict(os.environ, **wine_env()),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            self.assertEqual(g.wait_exit(), 0)
            self.assertEqual(g.file(harness.HIGHS), harness.DEFAULT_FILE)


class Installer(harness.TestCase):
    def setUp(self):
        require_windows_build()
        if not os.path.exists(SETUP):
            raise unittest.SkipTest("the installer is not made (./windows.sh, makensis): no " + SETUP)

    def wine(self, *args):
        return subprocess.run([WINE_RUN, PREFIX, *args], env=dict(os.environ, **wine_env()), cwd=WINDOWS_BUILD,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)

    def test_installed_and_removed_silently_keeping_the_scores(self):
        installed = os.path.join(ROOT, "drive_c", "Program Files", "Quarvellon")
        shortcut = os.path.join(ROOT, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                                "Programs", "Quarvellon.lnk")
        self.assertEqual(self.wine(SETUP, "/S").returncode, 0)
        self.assertTrue(harness.wait_until(lambda: os.path.exists(os.path.join(installed, "uninstall.exe")), 60))
        self.assertEqual(sorted(os.listdir(installed)),
                         ["BOLD.CHR", "LICENSE.txt", "README.txt", "SDL2.dll", "notices", "quarvellon.exe",
                          "uninstall.exe"])
        self.assertTrue(os.path.exists(shortcut), "no Start-menu entry")

        # The installed game keeps the player's files in %APPDATA%, not in
        # Program Files, whatever Wine lets it write there.
        for old in glob.glob(os.path.join(ROOT, "drive_c", "users", "*", "AppData", "Roaming", "Quarvellon")):
            shutil.rmtree(old)
        with self.game(binary=WINE_RUN, args=(PREFIX, "C:\\Program Files\\Quarvellon\\quarvellon.exe"),
                       bold_font=False, env=wine_env()) as g:
            g.wait_window()
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
            self.assertEqual(os.listdir(g.dir), [], "files in the folder it was started from")
        scores = glob.glob(os.path.join(ROOT, "drive_c", "users", "*", "AppData", "Roaming", "Quarvellon",
                                        harness.HIGHS))
        self.assertEqual(len(scores), 1, "no scores in %APPDATA%\\Quarvellon")
        with open(scores[0], "rb") as f:
            self.assertEqual(f.read(), harness.DEFAULT_FILE)
        self.assertNotIn(harness.HIGHS, os.listdir(installed))

        # The uninstaller runs a copy of itself and returns at once.
        self.assertEqual(self.wine("C:\\Program Files\\Quarvellon\\uninstall.exe", "/S").returncode, 0)
        self.assertTrue(harness.wait_until(lambda: not os.path.exists(installed), 60), "not removed")
        self.assertFalse(os.path.exists(shortcut), "the Start-menu entry stayed")
        self.assertTrue(os.path.exists(scores[0]), "the player's scores were removed")


class Packages(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(ZIP):
            raise unittest.SkipTest("the Windows packages are not made (./windows.sh): no " + ZIP)
        harness.require("x86_64-w64-mingw32-objdump")

    def test_the_zip_holds_the_program_its_library_font_and_notices(self):
        with zipfile.ZipFile(ZIP) as z:
            names = z.namelist()
            self.assertEqual(names, sorted(names, key=str.lower), "not in a fixed order")
            self.assertEqual(sorted(n[len(PACKAGE) + 1:] for n in names),
                             ["BOLD.CHR", "LICENSE.txt", "README.txt", "SDL2.dll", "notices/SDL2.txt",
                              "notices/libpng.txt", "notices/mingw-w64.txt", "notices/versions.txt",
                              "notices/zlib.txt", "quarvellon.exe"])
            self.assertEqual({i.date_time for i in z.infolist()}.__len__(), 1, "files of different times")
            with open(os.path.join(harness.SOURCE_DIR, "BOLD.CHR"), "rb") as f:
                self.assertEqual(z.read(PACKAGE + "/BOLD.CHR"), f.read())
            readme = z.read(PACKAGE + "/README.txt").decode()
            self.assertIn("\r\n", readme)
            self.assertIn("%APPDATA%\\Quarvellon", readme)
            self.assertIn("MIT License", z.read(PACKAGE + "/LICENSE.txt").decode())
            with tempfile.TemporaryDirectory() as d:
                z.extract(PACKAGE + "/quarvellon.exe", d)
                imports, dump = pe_imports(os.path.join(d, PACKAGE, "quarvellon.exe"))
        self.assertIn("sdl2.dll", imports)
        self.assertEqual(imports - SYSTEM_DLLS - {"sdl2.dll"}, set(), "needs DLLs that are not the system's")
        self.assertIn("(Windows GUI)", dump)

    def test_made_again_a_day_later_the_packages_are_the_same_bytes(self):
        def read_packages():
            out = {}
            for path in (ZIP, SETUP):
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        out[os.path.basename(path)] = f.read()
            return out
        before = read_packages()
        env = dict(os.environ, **harness.faketime_env("+1d"))
        env.pop("TZ")
        r = subprocess.run(["cmake", "--build", WINDOWS_BUILD, "--target", "windows_packages"], env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        after = read_packages()
        self.assertEqual(sorted(after), sorted(before))
        for name in before:
            self.assertTrue(after[name] == before[name], name + " changed")

    def test_the_program_carries_its_manifest_icon_and_version(self):
        with open(EXE, "rb") as f:
            exe = f.read()
        for text in (b"<activeCodePage", b"UTF-8</activeCodePage>", b"PerMonitorV2", b"supportedOS",
                     b"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"):
            self.assertIn(text, exe)
        for text in ("ProductVersion", "1.0.0", "Quarvellon, a code-breaking game"):
            self.assertIn(text.encode("utf-16-le"), exe)
        _, dump = pe_imports(EXE)
        self.assertIn("Time/Date\t\tThu Jan  1 00:00:00 1970", dump, "a time stamp in the program")
        # Resource types: 3 icon images (eight sizes), 14 the icon, 16 the
        # version, 24 the manifest.
        found = {int(t, 16) for t in re.findall(r"^0[0-9a-f]{2}   Entry: ID: 0x([0-9a-f]+)", dump, re.M)}
        self.assertTrue({3, 14, 16, 24} <= found, "resource types %s" % sorted(found))
        self.assertIn("IDs: 8", dump, "not eight icon images")


if __name__ == "__main__":
    harness.main()
