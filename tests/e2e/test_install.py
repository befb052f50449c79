"""The installed game: `cmake --install` into a scratch prefix, and the
Debian package built with cpack and installed with dpkg into a scratch root
(the host's package list stands in for the dependencies). Both programs are
started from $HOME, where no BOLD.CHR lies, in an Xvfb display."""

import glob
import os
import re
import shutil
import stat
import struct
import subprocess
import tempfile
import unittest

import harness
import test_game

BUILD = harness._BUILD
VERSION = "1.0.0"
APP_ID = "org.quarvellon.Quarvellon"
LICENCE = "Copyright (c) 2026 The Quarvellon developers; released under the MIT licence."
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

FILES = sorted([
    "games/quarvellon",
    "share/games/quarvellon/BOLD.CHR",
    "share/applications/%s.desktop" % APP_ID,
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/man/man6/quarvellon.6.gz",
    "share/doc/quarvellon/copyright",
    "share/doc/quarvellon/changelog.gz",
] + ["share/icons/hicolor/%dx%d/apps/quarvellon.png" % (n, n) for n in ICON_SIZES])

_scratch = []


def scratch():
    path = tempfile.mkdtemp(prefix="qv-install-")
    _scratch.append(path)
    return path


def run(*cmd, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    kwargs.setdefault("timeout", 120)
    return subprocess.run(cmd, **kwargs)


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, names in os.walk(root) for f in names)


_prefix = None
_deb = None
_root = None


def prefix():
    """The tree of `cmake --install`, made once."""
    global _prefix
    if _prefix is None:
        harness.require("cmake")
        p = scratch()
        r = run("cmake", "--install", BUILD, "--prefix", p)
        if r.returncode != 0:
            raise AssertionError("cmake --install failed: " + r.stdout + r.stderr)
        _prefix = p
    return _prefix


def deb():
    """The package cpack builds, made once."""
    global _deb
    if _deb is None:
        harness.require("cpack", "dpkg-deb", "dpkg-shlibdeps")
        out = scratch()
        r = run("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-G", "DEB", "-B", out)
        if r.returncode != 0:
            raise AssertionError("cpack failed: " + r.stdout + r.stderr)
        arch = run("dpkg", "--print-architecture").stdout.strip()
        _deb = os.path.join(out, "quarvellon_%s_%s.deb" % (VERSION, arch))
        if not os.path.exists(_deb):
            raise AssertionError("no %s among %s" % (_deb, os.listdir(out)))
    return _deb


def root():
    """A scratch root with the package installed by dpkg; its package list
    is the host's, so the dependencies must be met by installed packages."""
    global _root
    if _root is None:
        harness.require("dpkg")
        r_ = scratch()
        admin = os.path.join(r_, "var/lib/dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        shutil.copy("/var/lib/dpkg/status", os.path.join(admin, "status"))
        open(os.path.join(admin, "available"), "w").close()
        r = run("dpkg", "--root=" + r_, "--log=/dev/null", "--force-not-root",
                "--force-script-chrootless", "-i", deb())
        if r.returncode != 0:
            raise AssertionError("dpkg -i failed: " + r.stdout + r.stderr[-3000:])
        _root = r_
    return _root


def png_header(path):
    with open(path, "rb") as f:
        head = f.read(33)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, depth, colour


class Tree(unittest.TestCase):
    def test_install_lays_out_the_files(self):
        p = prefix()
        self.assertEqual(files_under(p), FILES)
        self.assertTrue(os.access(os.path.join(p, "games/quarvellon"), os.X_OK))
        with open(os.path.join(p, "share/games/quarvellon/BOLD.CHR"), "rb") as f, \
                open(os.path.join(harness.SOURCE_DIR, "BOLD.CHR"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        for n in ICON_SIZES:
            with self.subTest(icon=n):
                # n x n, 8-bit RGBA, a see-through corner.
                path = os.path.join(p, "share/icons/hicolor/%dx%d/apps/quarvellon.png" % (n, n))
                self.assertEqual(png_header(path), (n, n, 8, 6))
        big = harness.Image.load(os.path.join(p, "share/icons/hicolor/256x256/apps/quarvellon.png"))
        # The red peg of the colour column, DAC register 61 = (61, 0, 0).
        self.assertEqual(big.pixel(128, 128), harness.dac_rgb(61, 0, 0))

    def test_desktop_entry_and_metadata_validate(self):
        harness.require("desktop-file-validate", "appstreamcli")
        p = prefix()
        desktop = os.path.join(p, "share/applications/%s.desktop" % APP_ID)
        r = run("desktop-file-validate", desktop)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        with open(desktop) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Exec"], os.path.join(p, "games/quarvellon"))
        self.assertEqual(entry["Categories"], "Game;LogicGame;")
        self.assertEqual(entry["Icon"], "quarvellon")
        meta = os.path.join(p, "share/metainfo/%s.metainfo.xml" % APP_ID)
        r = run("appstreamcli", "validate", "--no-net", meta)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(meta) as f:
            text = f.read()
        for picture in ("menu.png", "game.png"):
            self.assertIn("/%s</image>" % picture, text)
        self.assertIn("<project_license>MIT</project_license>", text)

    def test_manual_page_renders_cleanly(self):
        harness.require("groff")
        page = os.path.join(prefix(), "share/man/man6/quarvellon.6.gz")
        src = subprocess.run(["gzip", "-dc", page], capture_output=True, check=True).stdout
        r = subprocess.run(["groff", "-man", "-Tutf8", "-ww"], input=src, capture_output=True)
        self.assertEqual(r.stderr, b"")
        text = re.sub(".\b", "", r.stdout.decode())  # no overstrikes
        for word in ("--fullscreen", "--scale N", "--scores FILE", "--data-dir DIR",
                     "$XDG_DATA_HOME/quarvellon/vornhigh.kvx", "F12", "MIT licence"):
            self.assertIn(word, " ".join(text.replace("\u2010", "-").replace("\u2212", "-").split()))


class Package(unittest.TestCase):
    def test_control_fields_and_contents(self):
        d = deb()
        fields = run("dpkg-deb", "-f", d).stdout
        f = dict(line.split(": ", 1) for line in fields.splitlines() if ": " in line and line[0] != " ")
        self.assertEqual(f["Package"], "quarvellon")
        self.assertEqual(f["Version"], VERSION)
        self.assertEqual(f["Section"], "games")
        self.assertEqual(f["Architecture"], run("dpkg", "--print-architecture").stdout.strip())
        for lib in ("libsdl2-2.0-0", "libpng16-16", "libc6"):
            self.assertIn(lib, f["Depends"])
        listed = run("dpkg-deb", "-c", d).stdout.splitlines()
        paths = sorted(line.split()[-1][len("./usr/"):] for line in listed if not line.endswith("/"))
        self.assertEqual(paths, FILES)
        owners = {line.split()[1] for line in listed}
        self.assertEqual(owners, {"root/root"})

    def test_a_package_made_later_elsewhere_has_the_same_bytes_and_no_build_path(self):
        again = scratch()
        env = dict(os.environ, **harness.faketime_env("2031-06-01 00:00:00"))
        r = run("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-G", "DEB",
                "-B", again, env=env)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(deb(), "rb") as f, open(os.path.join(again, os.path.basename(deb())), "rb") as g:
            self.assertTrue(f.read() == g.read(), "the two packages differ")
        tree = scratch()
        r = run("dpkg-deb", "-x", deb(), tree)
        self.assertEqual(r.returncode, 0, r.stderr)
        folders = {os.path.realpath(BUILD), os.path.realpath(harness.SOURCE_DIR)}
        for name in files_under(tree):
            with open(os.path.join(tree, name), "rb") as f:
                data = f.read()
            if name.endswith(".gz"):
                data = subprocess.run(["gzip", "-dc"], input=data, capture_output=True, check=True).stdout
            for folder in folders:
                self.assertNotIn(folder.encode(), data, name)

    def test_lintian_finds_no_error_or_warning(self):
        harness.require("lintian")
        r = run("lintian", "--no-tag-display-limit", deb(), timeout=300)
        bad = [line for line in r.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(bad, [])

    def test_dpkg_installs_a_stripped_program_and_valid_entries(self):
        r_ = root()
        r = run("dpkg", "--root=" + r_, "-s", "quarvellon")
        self.assertIn("Status: install ok installed", r.stdout)
        self.assertEqual(files_under(os.path.join(r_, "usr")), FILES)
        harness.require("file", "desktop-file-validate", "appstreamcli")
        self.assertIn(", stripped", run("file", os.path.join(r_, "usr/games/quarvellon")).stdout)
        desktop = os.path.join(r_, "usr/share/applications/%s.desktop" % APP_ID)
        r = run("desktop-file-validate", desktop)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        with open(desktop) as f:
            self.assertIn("Exec=/usr/games/quarvellon\n", f.read())
        r = run("appstreamcli", "validate", "--no-net",
                os.path.join(r_, "usr/share/metainfo/%s.metainfo.xml" % APP_ID))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)


class CommandLine(unittest.TestCase):
    def program(self):
        return os.path.join(prefix(), "games/quarvellon")

    def test_help_and_version(self):
        r = run(self.program(), "--help")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertTrue(r.stdout.startswith("Usage: quarvellon [OPTION]...\n"))
        for opt in ("--fullscreen", "--window", "--scale N", "--scores FILE", "--data-dir DIR",
                    "-h, --help", "--version"):
            self.assertIn(opt, r.stdout)
        self.assertEqual(run(self.program(), "-h").stdout, r.stdout)
        r = run(self.program(), "--version")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "quarvellon %s\n%s\n" % (VERSION, LICENCE), ""))

    def test_bad_command_lines_exit_2_with_the_usage(self):
        usage = run(self.program(), "--help").stdout
        cases = {
            ("--bogus",): "unknown option '--bogus'",
            ("--scale", "0"): "bad scale '0' (a whole number 1 to 8)",
            ("--scale",): "--scale needs a value",
            ("--scores=",): "--scores needs a non-empty value",
            ("--data-dir", "/nonexistent/q"): "--data-dir: no such folder '/nonexistent/q'",
            ("extra",): "unexpected argument 'extra'",
        }
        home = scratch()
        for args, why in cases.items():
            with self.subTest(args=args):
                # No display: a run that got past the command line would fail with 1.
                env = {"HOME": home, "PATH": os.environ.get("PATH", "")}
                r = run(self.program(), *args, env=env, cwd=home)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, "")
                self.assertEqual(r.stderr, "quarvellon: %s\n%s" % (why, usage))
        self.assertEqual(os.listdir(home), [])


class FromHome(test_game.FourHolePlay, harness.TestCase):
    """The installed programs started in the player's home."""

    def test_packaged_game_uses_its_font_and_keeps_a_win_in_xdg_data_home(self):
        binary = os.path.join(root(), "usr/games/quarvellon")
        menu = harness.render_headless("move 100 100\nwait 200\nsnapshot m.png\n")["m.png"]
        hidden = test_game.hidden_row(test_game.SECOND)
        data = scratch()
        env = dict(harness.faketime_env(test_game.FROZEN), XDG_DATA_HOME=data)
        with self.game(binary=binary, bold_font=False, home=True, env=env) as g:
            g.wait_window()
            g.move(100, 100)
            # The menu as the headless run with BOLD.CHR draws it: the title
            # is in the real font.
            self.settle(g, menu, "menu")
            self.start(g)
            self.play(g, 0, hidden)
            reveal = [harness.dac_rgb(*self.dac(test_game.VARIT[c - 1])) for c in hidden]
            self.assertTrue(harness.wait_until(
                lambda: [g.screen().pixel(270 + 45 * j, 33) for j in range(4)] == reveal))
            g.key("space")
            self.assertTrue(harness.wait_until(lambda: test_game.name_entry_shown(g.screen())),
                            "name entry not shown")
            g.type_name("ADA")
            g.key("Return")
            self.assertTrue(harness.wait_until(lambda: g.screen().pixel(22, 460) == test_game.BOARD))
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0, g.stderr())
            self.assertEqual(files_under(g.dir), [])
        folder = os.path.join(data, "quarvellon")
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
        self.assertEqual(files_under(data), ["quarvellon/" + harness.HIGHS])
        with open(os.path.join(folder, harness.HIGHS), "rb") as f:
            self.assertEqual(f.read(), harness.record(b"ADA", 1, 0) + harness.DEFAULT_RECORD * 19)

    def test_the_window_class_is_the_desktop_entrys(self):
        # Docks match a window to its launcher by StartupWMClass.
        harness.require("xprop")
        p = prefix()
        with open(os.path.join(p, "share/applications/%s.desktop" % APP_ID)) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        with self.game(binary=os.path.join(p, "games/quarvellon"), bold_font=False, home=True) as g:
            wid = g.wait_window(drawn=False)
            out = g.display.run("xprop", "-id", wid, "WM_CLASS")
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 0)
        classes = re.findall(r'"([^"]*)"', out)
        self.assertEqual(len(classes), 2, out)
        self.assertEqual(entry["StartupWMClass"], classes[1])

    def test_scores_in_local_share_or_the_given_file_and_f12_in_the_pictures_folder(self):
        binary = os.path.join(prefix(), "games/quarvellon")
        menu = harness.render_headless("move 100 100\nwait 200\nsnapshot m.png\n")["m.png"]
        user_dirs = {".config/user-dirs.dirs": b'XDG_PICTURES_DIR="$HOME/Bilder"\n'}
        relative = {"cfg/user-dirs.dirs": b'XDG_PICTURES_DIR="$HOME/Fotos"\n'}
        # (arguments, files, environment): the table's file, the pictures' folder
        cases = [
            ((), {}, {}, ".local/share/quarvellon/" + harness.HIGHS, "Pictures/Quarvellon/"),
            (("--scores", "tables/mine.kvx"), user_dirs, {}, "tables/mine.kvx", "Bilder/Quarvellon/"),
            ((), relative, {"XDG_CONFIG_HOME": "cfg"}, ".local/share/quarvellon/" + harness.HIGHS,
             "Pictures/Quarvellon/"),  # a relative XDG_CONFIG_HOME is ignored
        ]
        for args, config, env, table, where in cases:
            with self.subTest(args=args, config=sorted(config)), \
                    self.game(binary=binary, args=args, bold_font=False, home=True, env=env,
                              files=config, folders=("tables",)) as g:
                g.wait_window()
                g.move(100, 100)
                self.settle(g, menu, "menu")
                g.key("F12")
                shots = harness.wait_until(lambda: glob.glob(os.path.join(g.dir, where, "quarvellon-*.png")))
                self.assertTrue(shots, "no screenshot in " + where)
                g.key("Escape")
                self.assertEqual(g.wait_exit(), 0)
                written = [f for f in files_under(g.dir) if f not in config]
                self.assertEqual(sorted(written), sorted([table, os.path.relpath(shots[0], g.dir)]))
                self.assertEqual(harness.Image.load(shots[0]).data, menu.data)
                self.assertEqual(os.path.getsize(os.path.join(g.dir, table)), 20 * 18)
                self.assertIn(b"Screenshot saved: %s\n" % shots[0].encode(), g.stderr())

    def test_an_unusable_data_folder_is_told_at_start_and_fails_the_save(self):
        binary = os.path.join(prefix(), "games/quarvellon")
        blocker = os.path.join(scratch(), "not-a-folder")
        with open(blocker, "wb") as f:
            f.write(b"keep")
        with self.game(binary=binary, bold_font=False, home=True,
                       env={"XDG_DATA_HOME": blocker}) as g:
            g.dismiss_message_box()
            self.assertIn(b"quarvellon: The high scores cannot be saved: " + blocker.encode(), g.stderr())
            g.wait_window()
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 1)
            self.assertEqual(g.stdout(), b"File could not be opened")
            self.assertEqual(files_under(g.dir), [])
        with open(blocker, "rb") as f:
            self.assertEqual(f.read(), b"keep")

    def test_a_home_that_is_not_there_is_never_made(self):
        # Debian's home for system users is /nonexistent; a missing folder of
        # the test's own stands for it (root could make /nonexistent).
        binary = os.path.join(prefix(), "games/quarvellon")
        gone = os.path.join(scratch(), "nonexistent")
        with self.game(binary=binary, bold_font=False, home=True, env={"HOME": gone}) as g:
            g.dismiss_message_box()
            told = ("quarvellon: The high scores cannot be saved: %s/.local/share/quarvellon/%s: "
                    "the home folder %s does not exist." % (gone, harness.HIGHS, gone)).encode()
            self.assertIn(told, g.stderr())
            g.wait_window()
            g.key("F9", "F12")
            for line in (b"Settings not saved: %s/.config/quarvellon/settings: the home folder" % gone.encode(),
                         b"Screenshot not saved: %s/Pictures/Quarvellon: " % gone.encode()):
                self.assertTrue(harness.wait_until(lambda: line in g.stderr()), g.stderr())
            g.key("Escape")
            self.assertEqual(g.wait_exit(), 1)
            self.assertEqual(g.stdout(), b"File could not be opened")
            self.assertEqual(g.stderr().count(b"cannot be saved"), 1, g.stderr())
            self.assertEqual(files_under(g.dir), [])
        self.assertFalse(os.path.exists(gone))


def tearDownModule():
    for path in _scratch:
        shutil.rmtree(path, ignore_errors=True)


if __name__ == "__main__":
    harness.main()
