"""The release: one version everywhere, the source package holding exactly
the tree's files, and the browser build's server. Needs the build folder
(QV_BUILD_DIR), the program (QV_BINARY) and the sources (QV_SOURCE_DIR)."""

import glob
import os
import re
import shutil
import socket
import subprocess
import sys
import tarfile
import tempfile
import unittest
import urllib.request

SOURCE = os.environ["QV_SOURCE_DIR"]
BUILD = os.environ["QV_BUILD_DIR"]
BINARY = os.environ["QV_BINARY"]
APP_ID = "org.quarvellon.Quarvellon"


def read(*parts):
    with open(os.path.join(*parts), encoding="utf-8") as f:
        return f.read()


def project_version():
    return re.search(r"project\(quarvellon VERSION ([0-9.]+)", read(SOURCE, "CMakeLists.txt")).group(1)


def tree_files():
    """What the version control lists, or in a tree without its history
    (an unpacked source package) every file but the build's own."""
    if os.path.exists(os.path.join(SOURCE, ".git")) and shutil.which("git"):
        out = subprocess.run(["git", "-c", "core.quotePath=off", "ls-files"], cwd=SOURCE,
                             capture_output=True, text=True, check=True).stdout
        return sorted(out.splitlines())
    # The folders the source package leaves out (cmake/install.cmake).
    def skipped(d, n):
        return (n in ("node_modules", "__pycache__", ".git")
                or (d == SOURCE and n.startswith("build"))
                or os.path.realpath(os.path.join(d, n)) == os.path.realpath(BUILD))
    found = []
    for d, dirs, names in os.walk(SOURCE):
        dirs[:] = [n for n in dirs if not skipped(d, n)]
        found += [os.path.relpath(os.path.join(d, n), SOURCE) for n in names]
    return sorted(found)


class Version(unittest.TestCase):
    def test_every_place_names_the_project_version(self):
        version = project_version()
        changelog = read(SOURCE, "packaging/changelog")
        self.assertEqual(re.match(r"quarvellon \(([^)]+)\)", changelog).group(1), version)
        released = re.search(r"^ -- .*  \w+, (\d+) (\w+) (\d+) ", changelog, re.M)
        months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
        date = "%s-%02d-%02d" % (released.group(3), months.index(released.group(2)) + 1,
                                 int(released.group(1)))
        meta = read(BUILD, "packaging", APP_ID + ".metainfo.xml")
        self.assertEqual(re.findall(r'<release version="([^"]+)" date="([^"]+)"', meta)[0],
                         (version, date))
        self.assertIn('"quarvellon %s"' % version, read(BUILD, "packaging", "quarvellon.6").splitlines()[0])
        r = subprocess.run([BINARY, "--version"], capture_output=True, text=True, timeout=30)
        self.assertEqual(r.stdout.splitlines()[0], "quarvellon " + version)


class SourcePackage(unittest.TestCase):
    def test_the_tarball_holds_exactly_the_trees_files_and_is_reproducible(self):
        version = project_version()
        name = "quarvellon-%s.tar.gz" % version
        made = []
        for faked in (None, "2031-06-01 00:00:00"):
            out = tempfile.mkdtemp(prefix="qv-source-")
            self.addCleanup(shutil.rmtree, out, True)
            env = dict(os.environ)
            libs = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
            if faked and libs:
                env.update(LD_PRELOAD=libs[0], FAKETIME=faked, TZ="UTC")
            r = subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackSourceConfig.cmake"),
                                "-B", out], capture_output=True, text=True, env=env, timeout=120)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertTrue(os.path.exists(os.path.join(out, name)), os.listdir(out))
            with open(os.path.join(out, name), "rb") as f:
                made.append(f.read())
        self.assertTrue(made[0] == made[1], "two source packages differ")
        with tarfile.open(os.path.join(out, name)) as t:
            members = [m for m in t.getmembers() if not m.isdir()]
            top = "quarvellon-%s/" % version
            self.assertEqual([m.name for m in members if not m.name.startswith(top)], [])
            self.assertEqual(sorted(m.name[len(top):] for m in members), tree_files())
            modes = {m.name[len(top):]: m.mode for m in members}
        for script in ("test.sh", "run.sh", "web.sh"):
            self.assertTrue(modes[script] & 0o100, script + " is not executable")


class Server(unittest.TestCase):
    SERVE = os.path.join(SOURCE, "tests", "web", "server.mjs")

    def setUp(self):
        # A folder that looks like a built page.
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        for name in ("index.html", "LICENSE"):
            shutil.copy(os.path.join(SOURCE, "LICENSE"), os.path.join(self.root, name))

    def serve(self, port):
        return [shutil.which("node") or "node", self.SERVE, self.root, port]

    def test_a_busy_port_is_named_with_the_way_to_choose_another(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            r = subprocess.run(self.serve(str(port)),
                               capture_output=True, text=True, timeout=30)
        self.assertEqual((r.returncode, r.stdout), (1, ""))
        self.assertEqual(len(r.stderr.splitlines()), 1, r.stderr)
        self.assertIn("port %d" % port, r.stderr)
        self.assertIn("QV_WEB_PORT=", r.stderr)
        for bad in ("0", "65536", "web"):
            with self.subTest(port=bad):
                r = subprocess.run(self.serve(bad),
                                   capture_output=True, text=True, timeout=30)
                self.assertEqual(r.returncode, 1)
                self.assertIn("QV_WEB_PORT", r.stderr)
                self.assertNotIn("Traceback", r.stderr)

    def test_the_address_is_printed_once_the_port_answers(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        p = subprocess.Popen(self.serve(str(port)),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            line = p.stdout.readline()
            self.assertEqual(line, "Quarvellon is served at http://127.0.0.1:%d/ (Ctrl+C stops it)\n" % port)
            # No retry: the port is bound before the line is printed.
            with urllib.request.urlopen("http://127.0.0.1:%d/LICENSE" % port, timeout=10) as r:
                self.assertEqual(r.read().decode(), read(SOURCE, "LICENSE"))
        finally:
            p.terminate()
            p.wait(10)
            p.stdout.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
