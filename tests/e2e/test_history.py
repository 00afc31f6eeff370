#!/usr/bin/env python3
"""End-to-end test of the history window, with the real program in Xvfb.

`milman --group DIR` on a folder where one respondent was tested three times
(the files named out of their dates' order) and another once. The test types
the respondent's code into the filter, tabs to the table and presses Ctrl+H
(History…): the window "History — CODE" must show. There Ctrl+Shift+P (PDF…)
opens the file dialog, which offers CODE.pdf in the group's folder; Enter
accepts it, and the file written must be a one-page PDF whose text
(pdftotext) names the code and runs from the first test date to the last. Ctrl+W closes
the history window; closing the main window ends the program. With
--screenshot FILE the screen is saved as a picture once the history shows.

Usage: test_history.py PATH/TO/milman [--screenshot FILE]
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_group import record_bytes  # noqa: E402
from xsession import (Failure, Screen, check, end_session, require, run,  # noqa: E402
                      sample_path, wait_until)

CODE = "00077"
# File name, test date; the files' order is not the sessions' order.
SESSIONS = [("a.Result", "20.05.2024 10:00:00"), ("b.Result", "01.02.2024 09:00:00"),
            ("c.Result", "15.03.2024 11:30:00")]
HISTORY_TITLE = "History — " + CODE
PDF_TITLE = "Write the history as PDF"


def make_folder(folder, sample):
    """The respondent's three sessions and one other record; returns the record count."""
    os.makedirs(folder)
    for k, (name, tested) in enumerate(SESSIONS):
        scores = [(3 + k + i) % 14 for i in range(32)]
        with open(os.path.join(folder, name), "wb") as out:
            out.write(record_bytes(sample, CODE, "Иванов", tested, scores))
    with open(os.path.join(folder, "d.Result"), "wb") as out:
        out.write(record_bytes(sample, "00099", "Петрова", "02.02.2024 10:00:00", [5] * 32))
    return len(SESSIONS) + 1


def press_in(screen, window, *keys):
    """Gives `window` the focus and presses `keys` there."""
    screen.xdotool("windowfocus", "--sync", str(window))
    time.sleep(0.3)
    screen.xdotool("key", "--delay", "100", *keys)


def open_history(screen, group_window):
    """The code typed into the filter field, which has the focus when the
    window first takes it; Tab, Tab to the table (past the date check box),
    Down and Up for a current row, and Ctrl+H. Returns the history window's id."""
    for _ in range(3):
        screen.xdotool("windowfocus", "--sync", str(group_window))
        time.sleep(0.3)
        screen.xdotool("key", "ctrl+a")
        screen.xdotool("type", "--delay", "50", CODE)
        time.sleep(0.6)  # History… follows the rows shown a moment later
        screen.xdotool("key", "--delay", "150", "Tab", "Tab", "Down", "Up", "ctrl+h")
        try:
            return wait_until(lambda: screen.windows(HISTORY_TITLE), "the history window",
                              timeout=10)[0]
        except Failure:
            # The keys went astray (the window took the focus late): try again; not
            # with Escape, which would close the group window.
            continue
    raise Failure("Ctrl+H on the respondent's row did not open " + HISTORY_TITLE)


def main():
    milman = os.path.abspath(sys.argv[1])
    screenshot_out = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--screenshot" else None
    require("xdotool", "pdftotext", "pdfinfo")
    with open(sample_path(milman), "rb") as sample_file:
        sample = sample_file.read()
    workdir = tempfile.mkdtemp(prefix="milman-e2e-history-")
    group = os.path.join(workdir, "Отдел")
    count = make_folder(group, sample)
    target = os.path.join(group, CODE + ".pdf")

    screen = Screen(workdir)
    program = None
    try:
        program, main_window, _ = screen.start([milman, "--group", group], workdir)
        title = "Group: Отдел — n = %d" % count
        group_window = wait_until(lambda: screen.windows(title), "the group window's title " +
                                  title, timeout=60)[0]
        screen.xdotool("windowmove", "--sync", str(group_window), "0", "0")

        history = open_history(screen, group_window)
        check(len(screen.windows(HISTORY_TITLE)) == 1, "more than one history window")
        time.sleep(1.0)
        if screenshot_out:
            os.replace(screen.shot().path, screenshot_out)

        # PDF…: the file dialog offers CODE.pdf in the group's folder.
        press_in(screen, history, "ctrl+shift+p")
        dialog = wait_until(lambda: screen.windows(PDF_TITLE), "the PDF file dialog")[0]
        press_in(screen, dialog, "Return")
        wait_until(lambda: not screen.windows(PDF_TITLE), "the file dialog to close")
        wait_until(lambda: os.path.isfile(target) and os.path.getsize(target) > 0,
                   "the PDF file " + target)
        info = subprocess.run(["pdfinfo", target], capture_output=True, text=True, check=False)
        check("Pages:" in info.stdout and info.stdout.split("Pages:")[1].split()[0] == "1",
              "%s is not one page: %s%s" % (target, info.stdout, info.stderr))
        text = subprocess.run(["pdftotext", "-layout", target, "-"], capture_output=True,
                              text=True, check=True).stdout
        check(CODE in text, "the page does not name the code %s:\n%s" % (CODE, text))
        # The charts' dates run from the first session to the last (the page
        # may leave out a label between them where they would overlap).
        first, last = text.find("01.02.24"), text.find("20.05.24")
        check(0 <= first < last,
              "the page does not run from 01.02.24 to 20.05.24:\n%s" % text)

        # Ctrl+W closes the history window alone.
        press_in(screen, history, "ctrl+w")
        wait_until(lambda: not screen.windows(HISTORY_TITLE), "the history window to close")
        # The group window's title now names the rows shown: the code's.
        check(screen.windows("Group: %s — n = [0-9]+" % CODE),
              "the group window closed with its history window")
        screen.close_program(program, main_window)
        program = None
    finally:
        end_session(screen, program, workdir)
    print("e2e history window: all checks passed")


if __name__ == "__main__":
    run(main)
