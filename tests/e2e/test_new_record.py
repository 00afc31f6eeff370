#!/usr/bin/env python3
"""End-to-end test of New record… with the real program in Xvfb.

Opens the form with Ctrl+N, types a respondent's code, name and 32 scores with
Enter after each, saves with Enter, and checks the record file written into
Data/ (where the form starts before any Open) and the main window showing it.
Then the same code again: refusing to replace keeps the earlier file, and
closing the form asks before the typed scores are lost.

Usage: test_new_record.py PATH/TO/milman
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (MAIN_TITLE, Failure, Screen, check, end_session,  # noqa: E402
                      program_folder, run, wait_until)

FORM_TITLE = "New record"
BOX_TITLE = "Vilcor"
CODE = "E2E-7"
NAME = "Test Respondent"
# Scale rows (general life ideal and real, work/study ideal and real), then the
# emotional scores: the order the form's fields take them.
ROWS = [[6, 6, 8, 7], [9, 6, 6, 3], [8, 6, 8, 12], [8, 7, 6, 7], [3, 9, 3, 10],
        [8, 4, 11, 6], [8, 9, 4, 8]]
EMOTIONAL = [10, 4, 8, 8]


def open_form(screen, main_window):
    """Ctrl+N in the main window; returns the form's window."""
    for _ in range(3):
        screen.xdotool("windowfocus", "--sync", str(main_window))
        screen.xdotool("key", "ctrl+n")
        try:
            return wait_until(lambda: screen.windows(FORM_TITLE), "the New record form",
                              timeout=10)[0]
        except Failure:
            pass  # the key went astray while the window took focus: again
    raise Failure("Ctrl+N did not open the New record form")


def record_scores(path):
    """The record's scale rows and emotional scores, as the file's columns read."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp1251").split("\r\n")
    rows = [[int(v) for v in line.split()[1:]] for line in lines[8:15]]
    return lines, rows, [int(v) for v in lines[18].split()]


def answer(screen, keys, what):
    """Waits for the program's question box and presses `keys` in it."""
    box = wait_until(lambda: screen.windows(BOX_TITLE), what)[0]
    screen.xdotool("windowfocus", "--sync", str(box))
    screen.xdotool("key", *keys)
    wait_until(lambda: not screen.windows(BOX_TITLE), "the question to close")


def refused_overwrite(screen, main_window, saved):
    """The same code again: the question to replace keeps the earlier record by
    default, and closing the form asks before the typed scores are lost."""
    with open(saved, "rb") as f:
        before = f.read()
    form = open_form(screen, main_window)
    screen.xdotool("windowfocus", "--sync", str(form))
    for text in [CODE, NAME, None] + ["1"] * 32:
        if text is not None:
            screen.xdotool("type", "--delay", "20", text)
        screen.xdotool("key", "Return")
    screen.xdotool("key", "Return")
    answer(screen, ["Return"], "the question to replace the record")  # Cancel, the default
    check(screen.windows(FORM_TITLE), "the form closed when the replace was refused")
    with open(saved, "rb") as f:
        check(f.read() == before, "the earlier record changed though its replace was refused")
    screen.xdotool("windowfocus", "--sync", str(form))
    screen.xdotool("key", "Escape")
    answer(screen, ["shift+Tab", "space"], "the question to discard the scores")  # Discard
    wait_until(lambda: not screen.windows(FORM_TITLE), "the form to close")


def main():
    built = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="milman-e2e-new-")
    milman, sample = program_folder(built, workdir)
    saved = os.path.join(os.path.dirname(sample), CODE + ".Result")
    screen = Screen(workdir)
    # Settings of its own: Enter twice stays off, whatever the user chose.
    screen.env["XDG_CONFIG_HOME"] = os.path.join(workdir, "config")
    program = None
    try:
        program, main_window, _ = screen.start([milman], workdir)
        form = open_form(screen, main_window)
        screen.xdotool("windowfocus", "--sync", str(form))
        keys = [CODE, NAME, None]  # None: the test date stays as offered
        keys += [str(v) for row in ROWS for v in row] + [str(v) for v in EMOTIONAL]
        for text in keys:
            if text is not None:
                screen.xdotool("type", "--delay", "20", text)
            screen.xdotool("key", "Return")
        # Enter has gone on to the check box after the last score; there it saves.
        screen.xdotool("key", "Return")
        wait_until(lambda: not screen.windows(FORM_TITLE), "the form to close")

        check(os.path.isfile(saved), "no %s in Data/: %s" % (os.path.basename(saved),
                                                             os.listdir(os.path.dirname(saved))))
        lines, rows, emotional = record_scores(saved)
        check(len(lines) == 20 and lines[19] == "", "the record is not nineteen CR LF lines")
        check(lines[1].startswith("Код: %s  Имя: %s  Дата ПФО: " % (CODE, NAME)),
              "line 2 reads %r" % lines[1])
        check(rows == ROWS and emotional == EMOTIONAL,
              "the scores read back as %s %s" % (rows, emotional))
        title = "%s — %s" % (CODE, MAIN_TITLE)
        wait_until(lambda: screen.windows(title), "the main window to show the new record")
        refused_overwrite(screen, wait_until(lambda: screen.windows(title), "the main window")[0],
                          saved)

        screen.close_program(program, main_window)
        program = None
    finally:
        end_session(screen, program, workdir)
    print("e2e new record: all checks passed")


if __name__ == "__main__":
    run(main)
