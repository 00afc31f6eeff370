#!/usr/bin/env python3
"""End-to-end test of the Figures window, with the real program in Xvfb.

The program starts on a record of a folder of two; Ctrl+I must open the
Figures window, titled after the record, beside the main window (which keeps
its size); Ctrl+Page Down in the main window must open the next record, and
the Figures window must follow it. The time from that key to the Figures
window's new title is printed, for the record; nothing is asserted of it.

Usage: test_figures.py PATH/TO/milman
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (Failure, Screen, check, end_session, require, run,  # noqa: E402
                      sample_path, wait_until)


def wait_for_title(screen, title, what, timeout=30.0):
    """Polls closely for a window titled `title`; returns its id and the seconds waited."""
    start = time.monotonic()
    while True:
        found = screen.windows(title)
        if found:
            return found[0], time.monotonic() - start
        if time.monotonic() - start > timeout:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.005)


def main():
    milman = os.path.abspath(sys.argv[1])
    require("Xvfb", "xdotool")
    workdir = tempfile.mkdtemp(prefix="milman-e2e-figures-")
    records = os.path.join(workdir, "records")
    os.makedirs(records)
    for name in ("a.Result", "b.Result"):
        shutil.copyfile(sample_path(milman), os.path.join(records, name))

    screen = Screen(workdir)
    # Settings of its own: no reference group of the user's is read at start.
    screen.env["XDG_CONFIG_HOME"] = os.path.join(workdir, "config")
    program = None
    try:
        program, main_window, placed = screen.start(
            [milman, os.path.join(records, "a.Result")], workdir)
        wait_until(lambda: screen.windows("a — .*"), "the record a to open")
        screen.xdotool("windowfocus", "--sync", str(main_window))
        screen.xdotool("key", "ctrl+i")
        figures, _ = wait_for_title(screen, "Figures: a", "Ctrl+I to open the Figures window")
        check(figures != main_window, "the figures show in the main window")
        check(screen.geometry(main_window) == placed,
              "the main window changed its place or size: %s" % (screen.geometry(main_window),))

        screen.xdotool("windowfocus", "--sync", str(main_window))
        screen.xdotool("key", "ctrl+Next")
        _, seconds = wait_for_title(screen, "Figures: b",
                                    "the Figures window to follow Ctrl+Page Down")
        check(screen.windows("b — .*"), "the main window did not open the next record")
        print("e2e figures: Ctrl+Page Down to the Figures window's new title: %.0f ms"
              % (seconds * 1000))
        screen.close_program(program, main_window)
        program = None
    finally:
        end_session(screen, program, workdir)
    print("e2e figures: all checks passed")


if __name__ == "__main__":
    run(main)
