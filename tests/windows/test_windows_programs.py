#!/usr/bin/env python3
"""The Windows build's programs under wine, against the Linux build's.

- bmp2gif.exe writes each test picture (a chart, a photo-like picture, a
  paletted one) as the same GIF bytes as bmp2gif, under a Cyrillic name too;
- milman-report.exe, with two jobs, over a folder of records writes the same
  files as milman-report: byte for byte, each workbook part but its creation
  time; the PDF pages are there; asked for SPSS files, it says the Windows
  build has none;
- milman.exe, started from its portable folder under Xvfb with the sample
  named on its command line, saves with Ctrl+S the same four report files,
  byte for byte, into Results/ beside itself as the Linux program's Save.

Usage: test_windows_programs.py LINUX_BIN WINDOWS_BIN
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xsession import Failure, Screen, check, run, stop, wait_until  # noqa: E402

SAMPLE = "11111.Milman.Result"
REPORT = ["11111.Milman.An.rtf", "11111.Milman.Ож.gif", "11111.Milman.Pa.gif",
          "11111.Milman.ЭП.gif"]


def wine_settings():
    """What wine needs beside the environment: quiet, and the user's one prefix even
    where a test sets HOME to a folder of its own (a new prefix takes seconds to make)."""
    return {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "WINEPREFIX": os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))}


def run_checked(argv, env=None, cwd=None):
    done = subprocess.run(argv, env=env, cwd=cwd, capture_output=True, timeout=300)
    check(done.returncode == 0, "%s failed (%d): %s" % (" ".join(argv), done.returncode,
                                                       done.stderr.decode(errors="replace")))
    return done


def pictures(folder):
    """Test pictures drawn by ImageMagick: a chart-like one, a photo-like one, a paletted one."""
    made = []
    for name, args in [
            ("chart.bmp", ["-size", "508x396", "xc:white", "-fill", "red", "-draw",
                           "line 10,300 490,20", "-fill", "blue", "-draw", "rectangle 60,60 200,180",
                           "-type", "truecolor"]),
            ("photo.bmp", ["-size", "160x120", "plasma:red-blue", "-type", "truecolor"]),
            ("palette.bmp", ["-size", "97x31", "gradient:yellow-green", "-colors", "16",
                             "-type", "palette"])]:
        path = os.path.join(folder, name)
        run_checked(["convert"] + args + ["BMP3:" + path])
        made.append(path)
    return made


def workbook_parts(path):
    """A workbook's parts but the one that holds its creation time."""
    with zipfile.ZipFile(path) as book:
        return {name: book.read(name) for name in book.namelist()
                if name != "docProps/core.xml"}


def same_file(ours, theirs):
    """Whether the Windows program's file stands for the Linux one's (see above)."""
    if ours.endswith(".pdf"):
        return True
    if ours.endswith(".xlsx"):
        return workbook_parts(ours) == workbook_parts(theirs)
    return filecmp.cmp(ours, theirs, shallow=False)


def same_folders(left, right):
    """The relative paths of the files that differ or stand in one folder only."""
    differing = []
    for root, _, files in os.walk(left):
        for name in files:
            relative = os.path.relpath(os.path.join(root, name), left)
            other = os.path.join(right, relative)
            if not os.path.isfile(other) or not same_file(os.path.join(root, name), other):
                differing.append(relative)
    for root, _, files in os.walk(right):
        for name in files:
            relative = os.path.relpath(os.path.join(root, name), right)
            if not os.path.exists(os.path.join(left, relative)):
                differing.append(relative)
    return differing


def check_bmp2gif(linux, windows, workdir, env):
    for picture in pictures(workdir):
        ours = picture + ".linux.gif"
        theirs = picture + ".Ож.gif"
        run_checked([os.path.join(linux, "bmp2gif"), picture, ours])
        run_checked(["wine", os.path.join(windows, "bmp2gif.exe"), picture, theirs], env=env)
        check(filecmp.cmp(ours, theirs, shallow=False),
              "bmp2gif.exe wrote other bytes than bmp2gif for " + os.path.basename(picture))


def check_milman_report(linux, windows, workdir, env):
    records = os.path.join(workdir, "records")
    os.makedirs(os.path.join(records, "класс"))
    sample = os.path.join(linux, "Data", SAMPLE)
    shutil.copy(sample, os.path.join(records, SAMPLE))
    shutil.copy(sample, os.path.join(records, "класс", "Петров.Result"))
    out_linux = os.path.join(workdir, "out-linux")
    out_windows = os.path.join(workdir, "out-windows")
    run_checked([os.path.join(linux, "milman-report"), "-q", "--pdf", "--format=csv,xlsx",
                 "-o", out_linux, records])
    run_checked(["wine", os.path.join(windows, "milman-report.exe"), "-q", "-j2", "--pdf",
                 "--format=csv,xlsx", "-o", out_windows, records], env=env)
    differing = same_folders(out_linux, out_windows)
    check(not differing, "milman-report.exe wrote other files: %s" % differing)

    refused = subprocess.run(["wine", os.path.join(windows, "milman-report.exe"), "-q",
                              "--format=sav", "-o", os.path.join(workdir, "sav"), records],
                             env=env, capture_output=True, timeout=300)
    check(refused.returncode != 0 and b"Linux build" in refused.stderr,
          "asked for SPSS files, milman-report.exe said: %r" % refused.stderr)


def saved_by(argv, program_folder, screen, env):
    """Starts a program with the sample on its command line, presses Ctrl+S in its
    window and returns its Results/ folder once the four files are there."""
    results = os.path.join(program_folder, "Results")
    program = subprocess.Popen(argv, cwd=program_folder, env=env)
    try:
        window = wait_until(lambda: program.poll() is None and
                            screen.windows(r"11111\.Milman.* — .*"), "the window")[0]

        def saved():
            screen.xdotool("windowfocus", str(window))
            screen.xdotool("key", "--clearmodifiers", "ctrl+s")
            return wait_until(lambda: all(os.path.isfile(os.path.join(results, name))
                                          for name in REPORT), "the report", timeout=5)

        for attempt in range(10):
            try:
                saved()
                break
            except Failure:
                check(attempt < 9, "Ctrl+S wrote no report into " + results)
    finally:
        stop(program)
    return results


def restart_wine(env):
    """Ends the wine session of the prefix: a session shows its windows on the
    display it started with, which may be another test's, or none."""
    subprocess.run(["wineserver", "-k"], env=env, check=False)
    subprocess.run(["wineserver", "-w"], env=env, check=False, timeout=60)


def check_save(linux, windows, workdir, env):
    screen = Screen(workdir)
    restart_wine(env)
    try:
        folders = {}
        for kind, program, source in [("linux", "milman", linux), ("windows", "milman.exe", windows)]:
            folder = os.path.join(workdir, "program-" + kind)
            os.makedirs(os.path.join(folder, "Results"))
            shutil.copytree(os.path.join(source, "Data"), os.path.join(folder, "Data"))
            if os.path.isdir(os.path.join(source, "fonts")):
                shutil.copytree(os.path.join(source, "fonts"), os.path.join(folder, "fonts"))
            shutil.copy(os.path.join(source, program), folder)
            argv = [os.path.join(folder, program)] if kind == "linux" else \
                ["wine", os.path.join(folder, program)]
            folders[kind] = saved_by(argv + [os.path.join("Data", SAMPLE)], folder, screen,
                                     dict(screen.env, **wine_settings()))
        for name in REPORT:
            check(same_file(os.path.join(folders["linux"], name),
                            os.path.join(folders["windows"], name)),
                  "milman.exe saved other bytes than milman in " + name)
    finally:
        restart_wine(env)
        screen.close()


def main():
    linux, windows = (os.path.abspath(a) for a in sys.argv[1:3])
    workdir = tempfile.mkdtemp(prefix="milman-windows-")
    env = dict(os.environ, **wine_settings())
    try:
        check_bmp2gif(linux, windows, workdir, env)
        check_milman_report(linux, windows, workdir, env)
        check_save(linux, windows, workdir, env)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    run(main)
