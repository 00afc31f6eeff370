#!/usr/bin/env python3
"""End-to-end test of the group window, with the real program in Xvfb.

`milman --group DIR` on a folder of generated records (some in a sub-folder,
one with the ending in capitals) plus one malformed record: the group window
must show, its title must reach "n = N" with N the records read, and the
malformed file must stand in the "Not read" list, one line, which the test
copies with Ctrl+A, Ctrl+C and reads from the clipboard. With --screenshot
FILE the window is saved as a picture.

Usage: test_group.py PATH/TO/milman [--screenshot FILE]
"""

import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (BOX_TITLE, Screen, check, end_session, run, sample_path,  # noqa: E402
                      wait_until)

LABELS = [" П", " К", " С", " О", " Д", "ДР", "ОД"]


def record_bytes(sample, code, name, tested, scores):
    """The sample record with this line 1 and these 32 scores in their columns."""
    lines = sample.decode("cp1251").replace("\r\n", "\n").rstrip("\n").split("\n")
    lines[1] = "Код: %s  Имя: %s  Дата ПФО: %s" % (code, name, tested)
    for k in range(7):
        lines[8 + k] = LABELS[k] + "   %3d   %3d   %3d   %3d" % (
            scores[k], scores[7 + k], scores[14 + k], scores[21 + k])
    lines[18] = "%4d%4d%4d%4d" % tuple(scores[28:32])
    return ("\r\n".join(lines) + "\r\n").encode("cp1251")


def make_group(folder, sample, count, seed=1):
    """Writes `count` records under `folder`; returns their number."""
    rng = random.Random(seed)
    names = ["Иванов", "Петрова", "Сидоров", "Кузнецова", "Смирнов"]
    for i in range(count):
        sub = os.path.join(folder, "day%d" % (i % 3)) if i % 2 else folder
        os.makedirs(sub, exist_ok=True)
        ending = ".RESULT" if i == 1 else ".Result"
        tested = "%02d.%02d.2024 10:%02d:00" % (1 + i % 28, 1 + i % 12, i % 60)
        scores = [rng.randint(0, 13) for _ in range(32)]
        with open(os.path.join(sub, "r%03d%s" % (i, ending)), "wb") as out:
            out.write(record_bytes(sample, "%05d" % (1000 + i), names[i % 5], tested, scores))
    return count


def clipboard_text(screen):
    """The text on the X clipboard, read through Tk as another program would."""
    code = ("import tkinter; r = tkinter.Tk(); r.withdraw(); "
            "print(r.clipboard_get()); r.destroy()")
    result = subprocess.run([sys.executable, "-c", code], env=screen.env, capture_output=True,
                            text=True, timeout=30, check=False)
    return result.stdout


def main():
    milman = os.path.abspath(sys.argv[1])
    screenshot_out = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--screenshot" else None
    with open(sample_path(milman), "rb") as sample_file:
        sample = sample_file.read()
    workdir = tempfile.mkdtemp(prefix="milman-e2e-group-")
    group = os.path.join(workdir, "Отдел кадров")
    count = make_group(group, sample, 40)
    with open(os.path.join(group, "broken.Result"), "wb") as bad:
        bad.write(b"not a record\r\n")
    with open(os.path.join(group, "notes.txt"), "wb") as other:
        other.write(b"not named as a record: passed over\n")

    screen = Screen(workdir)
    program = None
    try:
        program, main_window, _ = screen.start([milman, "--group", group], workdir)
        title = "Group: Отдел кадров — n = %d" % count
        window = wait_until(lambda: screen.windows(title), "the group window's title " + title,
                            timeout=60)
        check(len(window) == 1, "more than one group window")
        window = window[0]
        screen.xdotool("windowmove", "--sync", str(window), "0", "0")
        screen.xdotool("windowsize", "--sync", str(window), "1260", "1000")
        time.sleep(1.0)
        # The one bad record is listed, not shown in a message box of its own.
        check(not screen.windows(BOX_TITLE), "a message box showed for the bad record")
        check(screen.windows("Group: Отдел кадров — n = %d" % count),
              "the title changed after the window settled")
        shot = screen.shot()
        if screenshot_out:
            os.replace(shot.path, screenshot_out)
        # The list of files not read shows once the reading ends: one line for
        # the bad record, naming it and why, and none for the other files.
        x, y, w, h = screen.geometry(window)
        screen.click(x + w // 2, y + h - 60)
        screen.xdotool("key", "ctrl+a", "ctrl+c")
        lines = wait_until(lambda: clipboard_text(screen).strip().splitlines(),
                           "the not-read list on the clipboard")
        check(len(lines) == 1, "the not-read list is not one line: %r" % lines)
        check(lines[0].startswith(os.path.join(group, "broken.Result") + ": ") and
              "19" in lines[0],
              "the not-read line does not name the bad record and why: %r" % lines[0])
        check(len(screen.windows("Group: .*")) == 1, "more than one group window showed")
        screen.close_program(program, main_window)
        program = None
    finally:
        end_session(screen, program, workdir)
    print("e2e group window: all checks passed")


if __name__ == "__main__":
    run(main)
