#!/usr/bin/env python3
"""End-to-end test of the program as a desktop window, and without a display.

Without a display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM), the
program must say so in one line and end with status 1.

Under a window manager (openbox, where it is installed), the window starts
maximised; un-maximised, its frame must stand at the window's fixed bounds,
(292, 110) and 1010 x 780, on a screen with room for them, and must fit a
1366 x 768 screen whole, from its top edge.

Usage: test_desktop.py PATH/TO/milman
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Screen, check, end_session, run, wait_until  # noqa: E402


def check_no_display(milman, workdir):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    result = subprocess.run([milman], env=env, cwd=workdir, capture_output=True, text=True,
                            timeout=60)
    check(result.returncode == 1, "without a display the program ended with %d" %
          result.returncode)
    lines = [line for line in result.stderr.splitlines() if line.strip()]
    check(len(lines) == 1 and "cannot open the display" in lines[0],
          "without a display the program said:\n" + result.stderr)


class ManagedScreen(Screen):
    """An X server of a given size with openbox managing its windows."""

    def __init__(self, workdir, size):
        super().__init__(workdir, size, window_manager="openbox")

    def frame(self, window):
        """The window's frame in root coordinates: (x, y, width, height)."""
        info = self.run("xwininfo", "-id", str(window)).stdout
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        w, h = int(values["Width"]), int(values["Height"])
        extents = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS").stdout
        check("=" in extents, "the window manager gives no frame extents: " + extents)
        left, right, top, bottom = [int(v) for v in extents.split("=")[1].split(",")]
        return x - left, y - top, w + left + right, h + top + bottom

    def maximised(self, window):
        return "MAXIMIZED" in self.run("xprop", "-id", str(window), "_NET_WM_STATE").stdout

    def unmaximise(self, window):
        """Asks the window manager to un-maximise a window, as its title bar's button does."""
        self.client_message(window, b"_NET_WM_STATE",
                            [0,  # remove
                             b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ",
                             1],  # from an application
                            to_root=True)


def check_frame(milman, workdir, size, expected):
    screen = ManagedScreen(workdir, size)
    program = None
    try:
        program, window = screen.launch([milman], workdir)
        wait_until(lambda: screen.maximised(window), "the window to show maximised")
        screen.unmaximise(window)
        wait_until(lambda: not screen.maximised(window), "the window to un-maximise")
        # The frame settles once the window manager has told its new size.
        last = [None]

        def settled():
            time.sleep(0.5)
            frame = screen.frame(window)
            same = frame == last[0]
            last[0] = frame
            return same and frame

        frame = wait_until(settled, "the frame to settle")
        check(frame == expected, "on a %s screen the frame is %s, not %s" %
              ("x".join(map(str, size)), frame, expected))
        program.terminate()
        program.wait(timeout=30)
        program = None
    finally:
        end_session(screen, program)


def main():
    milman = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="milman-e2e-desktop-")
    try:
        check_no_display(milman, workdir)
        if not shutil.which("openbox"):
            print("e2e desktop: openbox is not installed; the frame under a window manager "
                  "is not checked")
        else:
            check_frame(milman, workdir, (1920, 1080), (292, 110, 1010, 780))
            check_frame(milman, workdir, (1366, 768), (292, 0, 1010, 768))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("e2e desktop: all checks passed")


if __name__ == "__main__":
    run(main)
