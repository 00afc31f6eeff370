"""What the end-to-end scripts share: an X server of their own (Xvfb, with a
window manager where a script asks for one), the program started on it and
its main window found, screenshots read pixel by pixel, and the session
ended whatever a check found.

A failed check raises Failure; run() turns it into one line on stderr and
exit status 1.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import time

MAIN_TITLE = "KELTA - Анкета Мильмана"
# The main window's title: the caption, after the name of the record shown.
MAIN_WINDOW = "(.+ — )?" + MAIN_TITLE
OPEN_TITLE = "Открыть данные из файла"
BOX_TITLE = "Vilcor"
SAMPLE_NAME = "11111.Milman.Result"
TIMEOUT = 60.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def require(*tools):
    """Fails unless each of `tools` is on the PATH."""
    for tool in tools:
        check(shutil.which(tool), tool + " is not installed (scripts/setup.sh test)")


def wait_until(probe, what, timeout=TIMEOUT):
    """Polls probe() until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.2)


def run(test):
    """Runs a test's main(); a failed check ends the program with status 1."""
    try:
        test()
    except Failure as failure:
        print("e2e FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)


def sample_path(program):
    """The sample record in the Data/ folder beside `program`."""
    return os.path.join(os.path.dirname(program), "Data", SAMPLE_NAME)


def program_folder(built, workdir):
    """A program folder of its own in workdir: a copy of the built program beside a
    copy of its Data/, without Results/. Returns the program's path and the sample's."""
    folder = os.path.join(workdir, "program")
    os.makedirs(folder)
    shutil.copytree(os.path.join(os.path.dirname(built), "Data"), os.path.join(folder, "Data"))
    milman = os.path.join(folder, "milman")
    shutil.copy2(built, milman)
    sample = sample_path(milman)
    check(os.path.isfile(sample), "the build did not write Data/" + SAMPLE_NAME)
    return milman, sample


def stop(program):
    """Kills a program a failed check left running."""
    if program is not None:
        program.kill()
        program.wait()


def end_session(screen, program, workdir=None):
    """Ends a test's session: kills the program a failed check left running,
    stops the X server and removes the test's folder, when given."""
    stop(program)
    screen.close()
    if workdir is not None:
        shutil.rmtree(workdir, ignore_errors=True)


class Screen:
    """One X server and the tools that look at it and drive it; with
    `window_manager`, that program manages its windows."""

    def __init__(self, workdir, size=(1280, 1024), window_manager=None):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            # -noreset: without it the server resets whenever its last client
            # leaves, and a program starting at that moment cannot connect.
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % size,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        check(number, "Xvfb did not report its display")
        self.display = ":" + number
        # LANGUAGE=en: the checks find Qt's dialogs by their English titles and
        # the menu items at their English widths, whatever the machine's locale.
        # HOME=workdir: the program's settings (zoom, window places, folders)
        # are the test's own, never those another run left behind.
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
                        LANGUAGE="en", HOME=workdir,
                        XDG_RUNTIME_DIR=os.path.join(workdir, "runtime"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.workdir = workdir
        self.shots = 0
        self.wm = None
        if window_manager is not None:
            self.wm = subprocess.Popen([window_manager], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                       self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout,
                       "the window manager to start")

    def close(self):
        if self.wm is not None:
            self.wm.terminate()
            self.wm.wait(timeout=30)
        self.xvfb.terminate()
        self.xvfb.wait(timeout=30)

    def run(self, *args):
        return subprocess.run(args, env=self.env, check=False, capture_output=True,
                              text=True, timeout=TIMEOUT)

    def xdotool(self, *args):
        result = self.run("xdotool", *args)
        check(result.returncode == 0, "xdotool %s failed: %s" % (args, result.stderr))
        return result.stdout

    def windows(self, title):
        """Ids of the mapped windows whose title is exactly `title`."""
        result = self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title)
        return [int(w) for w in result.stdout.split()]

    def geometry(self, window):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", str(window)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def launch(self, argv, cwd):
        """Starts the program and waits for its one main window, killing the
        program when it does not show. Returns (program, id)."""
        program = subprocess.Popen(argv, cwd=cwd, env=self.env)
        try:
            return program, self.main_window(program)
        except BaseException:
            stop(program)
            raise

    def start(self, argv, cwd):
        """Starts the program and places its main window. Returns (program, id, geometry)."""
        program = subprocess.Popen(argv, cwd=cwd, env=self.env)
        try:
            main_window, window = self.place_main_window(program)
        except BaseException:
            stop(program)
            raise
        return program, main_window, window

    def open_record(self, open_x, row, path):
        """Chooses Open in the menu bar and opens `path` by typing it into the Open dialog."""
        self.click(open_x, row)
        title = OPEN_TITLE + r" \*\.Result"
        dialog = wait_until(lambda: self.windows(title), "the Open dialog")[0]
        self.xdotool("windowfocus", "--sync", str(dialog))
        self.xdotool("type", "--delay", "20", path)
        self.xdotool("key", "Return")
        wait_until(lambda: not self.windows(title), "the Open dialog to close")

    def main_window(self, program):
        """The id of the program's one main window, once it shows."""
        def shown():
            code = program.poll()
            check(code is None, "the program ended with code %s before its window showed" % code)
            return self.windows(MAIN_WINDOW)

        found = wait_until(shown, "the main window")
        check(len(found) == 1, "more than one main window")
        return found[0]

    def place_main_window(self, program):
        """Waits for the program's one main window and, since no window manager
        maximises it here, makes room for the 1024 x 721 panels. Returns (id, geometry)."""
        window = self.main_window(program)
        self.xdotool("windowmove", "--sync", str(window), "0", "0")
        self.xdotool("windowsize", "--sync", str(window), "1100", "800")
        geometry = wait_until(lambda: self.geometry(window)[2:] == (1100, 800) and
                              self.geometry(window), "the window's new size")
        return window, geometry

    def settled_menu(self, window):
        """A screenshot once the menu bar's captions are painted and stay the same in
        two screenshots in a row, with the menu bar's text row and its dark pixels."""
        last = [None]

        def settled():
            image = self.shot()
            row = menu_row(image, window)
            same = row[1] and row == last[0]
            last[0] = row
            return same and (image, row[0], row[1])

        return wait_until(settled, "the menu bar")

    def shot(self):
        """A screenshot of the whole screen as an Image."""
        self.shots += 1
        path = os.path.join(self.workdir, "shot%d.png" % self.shots)
        result = self.run("import", "-window", "root", path)
        check(result.returncode == 0, "import failed: " + result.stderr)
        return Image(path)

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def close_program(self, program, main_window):
        """Closes the main window as a window manager would; the program must end cleanly."""
        self.send_close(main_window)
        try:
            code = program.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its main window closed")
        check(code == 0, "the program ended with exit code %d" % code)

    def send_close(self, window):
        """Asks a window to close as a window manager's close button does."""
        self.client_message(window, b"WM_PROTOCOLS",
                            [b"WM_DELETE_WINDOW", 0])  # 0: CurrentTime

    def client_message(self, window, message_type, data, to_root=False):
        """Sends `window` a 32-bit ClientMessage of `message_type` (an atom's
        name) with `data`, whose bytes items are atoms' names and int items
        numbers. With `to_root`, the message goes to the root window for the
        window manager, as a program's own requests do; else to `window`."""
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
            event.xclient.message_type = xlib.XInternAtom(dpy, message_type, 0)
            event.xclient.format = 32
            for i, item in enumerate(data):
                event.xclient.data[i] = (xlib.XInternAtom(dpy, item, 0)
                                         if isinstance(item, bytes) else item)
            if to_root:
                mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
                xlib.XSendEvent(dpy, xlib.XDefaultRootWindow(dpy), 0, mask, ctypes.byref(event))
            else:
                xlib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
            xlib.XFlush(dpy)
        finally:
            xlib.XCloseDisplay(dpy)


class Image:
    """Pixels of a screenshot, read through ImageMagick."""

    def __init__(self, path):
        self.path = path
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                  capture_output=True).stdout

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def region(self, x, y, w, h):
        return [self.pixel(x + dx, y + dy) for dy in range(h) for dx in range(w)]

    def crop(self, x, y, w, h, path):
        subprocess.run(["convert", self.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                        path], check=True)


def is_dark(p):
    return sum(p) < 200


def is_white(p):
    return p == (255, 255, 255)


def is_red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 60


def is_blue(p):
    return p[2] > 200 and p[0] < 60 and p[1] < 60


def menu_row(image, window):
    """The menu bar's text row: (y, xs of dark pixels) of the darkest row near the top."""
    x, y, w, _ = window
    best = (y, [])
    for row in range(y + 2, y + 22):
        xs = [x + dx for dx in range(w) if is_dark(image.pixel(x + dx, row))]
        if len(xs) > len(best[1]):
            best = (row, xs)
    return best


def save_glyph_x(image, window):
    """The x of the Save item: the middle of its blue diskette glyph in the menu bar."""
    x, y, w, _ = window
    xs = [x + dx for row in range(y + 1, y + 24) for dx in range(min(w, 300))
          if (lambda p: p[2] > 120 and p[0] < 90 and p[1] < 120)(image.pixel(x + dx, row))]
    return (min(xs) + max(xs)) // 2 if xs else None
