#!/usr/bin/env python3
"""End-to-end test of the real program in Xvfb.

Starts bin/milman on its own X server (no window manager), checks the window,
its menu and its first hint on a screenshot, shows the About box from the menu, opens the
sample file through the Open dialog and checks the charts and the text panel
on the screen, opens a malformed file and checks that its message shows and
that the window stays as it was, and closes the main window while the About
box shows: the program must end. Last, a file named on the command line opens
at start.

Usage: test_app.py PATH/TO/milman [--screenshot FILE]
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (BOX_TITLE, MAIN_TITLE, Screen, check, end_session,  # noqa: E402
                      is_blue, is_dark, is_red, is_white, require, run, sample_path,
                      wait_until)

HINT = "Open a results file (Ctrl+O) or the Sample"
ABOUT_TITLE = "О программе"


def main():
    milman = os.path.abspath(sys.argv[1])
    screenshot_out = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--screenshot" else None
    require("Xvfb", "xdotool", "import", "convert", "identify")
    sample = sample_path(milman)
    check(os.path.isfile(sample), "the build did not write " + sample)

    workdir = tempfile.mkdtemp(prefix="milman-e2e-")
    screen = Screen(workdir)
    program = None
    try:
        # The main window shows with its menu: Open with its glyph, Save, Sample, About.
        program, main_window, window = screen.start([milman], workdir)
        start, row, dark = screen.settled_menu(window)
        check(len(dark) > 20, "the menu bar shows no captions")
        open_x, about_x = dark[0] + 12, dark[-1] - 15
        glyph = start.region(window[0], window[1], 40, 25)
        check(any(p[0] > 200 and p[1] > 150 and p[2] < 120 for p in glyph),
              "the Open item shows no yellow folder glyph")
        panels = start.region(window[0] + 100, window[1] + 100, 300, 200)
        check(len(set(panels)) == 1, "something shows in the panels before Open")
        # The hint, one line of text in the middle of the empty panels.
        hint = start.region(window[0] + 400, row + 14 + 350, 224, 20)
        check(sum(map(is_dark, hint)) > 50, "the empty window shows no hint")
        check(screen.xdotool("getwindowname", str(main_window)).strip() == MAIN_TITLE,
              "the empty window's title is not the caption alone")

        # About: shown from the menu, once, also when chosen twice.
        for _ in range(2):
            screen.click(about_x, row)
            wait_until(lambda: screen.windows(ABOUT_TITLE), "the About box")
        time.sleep(0.5)
        check(len(screen.windows(ABOUT_TITLE)) == 1, "the About box shows more than once")
        about = screen.windows(ABOUT_TITLE)[0]
        check(screen.geometry(about)[2:] == (298, 225), "the About box is not 298 x 225")
        screen.xdotool("windowfocus", "--sync", str(about))
        screen.xdotool("key", "Return")
        wait_until(lambda: not screen.windows(ABOUT_TITLE), "Enter to hide the About box")
        # Its title bar's close hides it too, and the program goes on.
        screen.click(about_x, row)
        about = wait_until(lambda: screen.windows(ABOUT_TITLE), "the About box again")[0]
        screen.send_close(about)
        wait_until(lambda: not screen.windows(ABOUT_TITLE), "closing to hide the About box")
        check(program.poll() is None, "closing the About box ended the program")

        # Open: the dialog, driven by keyboard to the sample file in Data/.
        screen.open_record(open_x, row, sample)
        x0, y0 = window[0], window[1]
        top = row + 14  # just below the menu bar
        chart_og = (x0 + 40, top + 30, 440, 300)
        chart_pa = (x0 + 552, top + 30, 440, 300)
        chart_e = (x0 + 40, top + 430, 440, 230)
        inter = (x0 + 520, top + 410, 460, 280)

        def charts_shown():
            image = screen.shot()
            for place in (chart_og, chart_pa, chart_e):
                pixels = image.region(*place)
                if not (any(map(is_white, pixels)) and any(map(is_red, pixels)) and
                        any(map(is_blue, pixels)) and any(map(is_dark, pixels))):
                    return None
            text = image.region(*inter)
            if sum(map(is_dark, text)) < 200 or sum(map(is_white, text)) < len(text) // 2:
                return None
            return image

        opened = wait_until(charts_shown, "the three charts and the text panel")
        check(screen.xdotool("getwindowname", str(main_window)).strip() ==
              "11111.Milman — " + MAIN_TITLE,
              "the title does not name the record: %r" %
              screen.xdotool("getwindowname", str(main_window)))
        if screenshot_out:
            opened.crop(x0, y0, 1024, top - y0 + 735, screenshot_out)

        # A malformed file: its message shows, and the window stays as it was.
        bad = os.path.join(workdir, "bad.Result")
        with open(sample, "rb") as f:
            data = f.read().replace(b"  10   4", b"  1O   4")
        with open(bad, "wb") as f:
            f.write(data)
        screen.open_record(open_x, row, bad)
        box = wait_until(lambda: screen.windows(BOX_TITLE), "the error message")
        check(len(box) == 1, "more than one message box")
        screen.xdotool("windowfocus", "--sync", str(box[0]))
        screen.xdotool("key", "Return")
        wait_until(lambda: not screen.windows(BOX_TITLE), "the message box to close")
        after = screen.shot()
        for place in (chart_og, chart_pa, chart_e, inter):
            check(after.region(*place) == opened.region(*place),
                  "a failed Open changed the window at %s" % (place,))

        # Closing the main window while the About box shows ends the program.
        screen.click(about_x, row)
        wait_until(lambda: screen.windows(ABOUT_TITLE), "the About box")
        screen.close_program(program, main_window)
        program = None

        # A results file named on the command line opens at start.
        program, main_window, placed = screen.start([milman, sample], workdir)
        check(placed == window, "the window is not where it was: %s" % (placed,))
        wait_until(charts_shown, "the charts of the file named on the command line")
        screen.close_program(program, main_window)
        program = None
    finally:
        end_session(screen, program, workdir)
    print("e2e: all checks passed")


if __name__ == "__main__":
    run(main)
