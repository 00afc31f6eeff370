#!/usr/bin/env python3
"""End-to-end test of a results file named on the command line, with the real
program in Xvfb.

A FIFO must be refused with a message box at once, not freeze the window while
it waits for a writer; a file whose name is not valid UTF-8 must open by its
bytes (Save becomes enabled) without any message box.

Usage: test_open_args.py PATH/TO/milman
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (BOX_TITLE, Screen, check, end_session, run,  # noqa: E402
                      sample_path, save_glyph_x, wait_until)


def main():
    built = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="milman-e2e-args-")
    sample = sample_path(built)
    screen = Screen(workdir)
    program = None
    try:
        fifo = os.path.join(workdir, "fifo.Result")
        os.mkfifo(fifo)
        program, main_window, _ = screen.start([built, fifo], workdir)
        box = wait_until(lambda: screen.windows(BOX_TITLE), "the message box for the FIFO",
                         timeout=20)[0]
        screen.xdotool("windowfocus", "--sync", str(box))
        screen.xdotool("key", "Return")
        wait_until(lambda: not screen.windows(BOX_TITLE), "the message box to close")
        screen.close_program(program, main_window)
        program = None

        latin1 = os.path.join(os.fsencode(workdir), b"latin1_\xe9.Result")
        shutil.copyfile(sample, latin1)
        program, main_window, window = screen.start([os.fsencode(built), latin1], workdir)
        wait_until(lambda: save_glyph_x(screen.shot(), window), "Save to be enabled")
        time.sleep(0.5)
        check(not screen.windows(BOX_TITLE), "a message box showed for the Latin-1 name")
        screen.close_program(program, main_window)
        program = None
    finally:
        end_session(screen, program, workdir)
    print("e2e open arguments: all checks passed")


if __name__ == "__main__":
    run(main)
