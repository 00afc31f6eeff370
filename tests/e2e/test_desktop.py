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

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_app import MAIN_WINDOW, Screen, check, run, wait_until  # noqa: E402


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
        super().__init__(workdir, size)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                   self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout,
                   "the window manager to start")

    def close(self):
        self.wm.terminate()
        self.wm.wait(timeout=30)
        super().close()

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
        xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.c_void_p]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        dpy = xlib.XOpenDisplay(self.display.encode())
        check(dpy, "cannot open display " + self.display)
        try:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = xlib.XInternAtom(dpy, b"_NET_WM_STATE", 0)
            event.xclient.format = 32
            event.xclient.data[0] = 0  # remove
            event.xclient.data[1] = xlib.XInternAtom(dpy, b"_NET_WM_STATE_MAXIMIZED_VERT", 0)
            event.xclient.data[2] = xlib.XInternAtom(dpy, b"_NET_WM_STATE_MAXIMIZED_HORZ", 0)
            event.xclient.data[3] = 1  # from an application
            mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
            xlib.XSendEvent(dpy, xlib.XDefaultRootWindow(dpy), 0, mask, ctypes.byref(event))
            xlib.XFlush(dpy)
        finally:
            xlib.XCloseDisplay(dpy)


def check_frame(milman, workdir, size, expected):
    screen = ManagedScreen(workdir, size)
    program = None
    try:
        program = subprocess.Popen([milman], cwd=workdir, env=screen.env)
        window = wait_until(lambda: screen.windows(MAIN_WINDOW), "the main window")[0]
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
        if program is not None:
            program.kill()
            program.wait()
        screen.close()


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
