#!/usr/bin/env python3
"""End-to-end test of the installed program in Xvfb.

Installs the build into a temporary prefix and makes the prefix read-only.
With a fresh HOME, the installed milman opens the installed sample named on its
command line; Save (Ctrl+S) writes the report into ~/Documents/Milman/Results/
and the status line in the menu bar's right-hand corner shows; the prefix stays
as installed.
The same at QT_SCALE_FACTOR=2 gives byte-identical pictures of the same sizes.
Last, Ctrl+Page Down in a folder of two records opens the second one, which Save
then writes under its own name.

Usage: test_installed.py BUILD_DIR E2E_DIR
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.abspath(sys.argv[2]))
from xsession import TIMEOUT, Failure, Screen, check, is_dark, run, stop, wait_until  # noqa: E402

BASE = "11111.Milman"
GIFS = [("Ож", (508, 396)), ("Pa", (508, 396)), ("ЭП", (508, 317))]


def report_names(base):
    return [base + ".An.rtf"] + ["%s.%s.gif" % (base, chart) for chart, _ in GIFS]


def listing(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            found.append((os.path.relpath(path, folder), os.lstat(path).st_size,
                          os.lstat(path).st_mode))
    return sorted(found)


def gif_size(path):
    with open(path, "rb") as f:
        head = f.read(10)
    check(head[:6] == b"GIF87a", path + " is not a GIF87a file")
    return int.from_bytes(head[6:8], "little"), int.from_bytes(head[8:10], "little")


class Session:
    """One run of the installed program with its own HOME."""

    def __init__(self, screen, workdir, prefix, name, scale, record):
        self.screen = screen
        self.home = os.path.join(workdir, "home-" + name)
        os.makedirs(self.home)
        self.results = os.path.join(self.home, "Documents", "Milman", "Results")
        env = {k: v for k, v in screen.env.items()
               if not k.startswith("XDG_") or k == "XDG_RUNTIME_DIR"}
        env.update(HOME=self.home, QT_SCALE_FACTOR=str(scale))
        self.program = subprocess.Popen([os.path.join(prefix, "bin", "milman"), record],
                                        cwd=self.home, env=env)
        if scale == 1:
            self.window, self.geometry = screen.place_main_window(self.program)
            screen.settled_menu(self.geometry)  # painted, not a black unpainted area
        else:
            self.window = screen.main_window(self.program)
            self.geometry = screen.geometry(self.window)

    def key(self, name):
        self.screen.xdotool("windowfocus", "--sync", str(self.window))
        self.screen.xdotool("key", name)

    def save_until(self, base):
        """Presses Ctrl+S until the report of `base` is there (the record opens at start,
        a moment after the window shows)."""
        def saved():
            # The set is complete once its journal and temporaries (hidden
            # files) are gone too, not as soon as the four names show.
            names = os.listdir(self.results) if os.path.isdir(self.results) else []
            return (all(name in names for name in report_names(base))
                    and not any(name.startswith(".") for name in names))

        for attempt in range(int(TIMEOUT // 3)):
            self.key("ctrl+s")
            try:
                return wait_until(saved, "the report of " + base, timeout=3)
            except Failure:
                if attempt == int(TIMEOUT // 3) - 1:
                    raise

    def corner_dark_pixels(self):
        """Dark pixels in the menu bar's row right of its items, where the status
        line shows."""
        x, y, w, h = self.geometry
        image = self.screen.shot()
        return sum(is_dark(image.pixel(x + dx, y + dy))
                   for dy in range(3, 18) for dx in range(650, w - 4))

    def close(self):
        self.screen.close_program(self.program, self.window)
        self.program = None

    def kill(self):
        stop(self.program)


def main():
    build = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="milman-installed-")
    prefix = os.path.join(workdir, "prefix")
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    for root, dirs, files in os.walk(prefix):
        for name in dirs + files + ["."]:
            path = os.path.join(root, name)
            mode = os.lstat(path).st_mode
            os.chmod(path, mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))
    installed = listing(prefix)
    sample = os.path.join(prefix, "share", "milman", "Data", BASE + ".Result")

    # Two records in a folder: the second with another first score.
    records = os.path.join(workdir, "records")
    os.makedirs(records)
    with open(sample, "rb") as f:
        lines = f.read().split(b"\n")
    shutil.copy(sample, os.path.join(records, "a.Result"))
    lines[8] = lines[8][:5] + b"  2" + lines[8][8:]
    with open(os.path.join(records, "b.Result"), "wb") as f:
        f.write(b"\n".join(lines))

    screen = Screen(workdir)
    sessions = []
    try:
        saved = {}
        for scale in (1, 2):
            session = Session(screen, workdir, prefix, "scale%d" % scale, scale, sample)
            sessions.append(session)
            before = session.corner_dark_pixels() if scale == 1 else None
            check(before is None or before < 100, "the menu bar's corner shows text before Save")
            session.save_until(BASE)
            check(sorted(os.listdir(session.results)) == sorted(report_names(BASE)),
                  "Documents/Milman/Results holds %s" % os.listdir(session.results))
            if scale == 1:
                # The status line appears in the menu bar's corner once Save has written.
                wait_until(lambda: session.corner_dark_pixels() > before + 100,
                           "the status line after Save")
            for chart, size in GIFS:
                path = os.path.join(session.results, "%s.%s.gif" % (BASE, chart))
                check(gif_size(path) == size, "%s is %s at scale %d" % (path, gif_size(path), scale))
                with open(path, "rb") as f:
                    saved.setdefault(chart, []).append(f.read())
            session.close()
        for chart, pictures in saved.items():
            check(pictures[0] == pictures[1],
                  "the %s picture differs between scale factors 1 and 2" % chart)

        session = Session(screen, workdir, prefix, "records", 1, os.path.join(records, "a.Result"))
        sessions.append(session)
        session.save_until("a")
        session.key("ctrl+Next")  # Ctrl+Page Down: the next record wherever the focus is
        session.save_until("b")
        with open(os.path.join(session.results, "a.Pa.gif"), "rb") as f:
            a_picture = f.read()
        with open(os.path.join(session.results, "b.Ож.gif"), "rb") as f:
            b_picture = f.read()
        with open(os.path.join(session.results, "a.Ож.gif"), "rb") as f:
            check(f.read() != b_picture, "b.Result's chart is a.Result's")
        with open(os.path.join(session.results, "b.Pa.gif"), "rb") as f:
            check(f.read() == a_picture, "b.Result's work/study chart differs from a.Result's")
        session.close()

        check(listing(prefix) == installed, "the program changed its installed files")
    finally:
        for session in sessions:
            session.kill()
        screen.close()
        for root, dirs, _ in os.walk(workdir):
            for name in dirs:
                os.chmod(os.path.join(root, name), 0o755)
        shutil.rmtree(workdir, ignore_errors=True)
    print("installed program: all checks passed")


if __name__ == "__main__":
    run(main)
