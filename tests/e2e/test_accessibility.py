#!/usr/bin/python3
"""The windows as a screen reader meets them, through the real accessibility
stack: Qt → AT-SPI → pyatspi, in an X server of its own with a window manager,
keys only. Run inside `dbus-run-session`, with the system's python3 (which
sees pyatspi).

- The main window with the sample: a table of expectations over the tree
  (roles, names, focusable states), each chart's description against the
  record's scores, the menu items' names.
- Tab walks the main window and the group window: followed by their AT-SPI
  focus events (the tree's own "focused" states go stale), it reaches every
  control and chart and comes back to where it started.
- Ctrl+S: the status line is a status bar in the tree named by the message,
  and a notification named by it shows, which a screen reader speaks.
- The group window on a folder: its controls have names, and its charts
  describe the group's means with its n.
- A whole study in the group window from the keyboard alone: the filter,
  Set as A and Set as B by the menu's mnemonics, Compare, Export…, PDF… and
  Retest…, each checked by what the tree or the files then show.

Usage: test_accessibility.py PATH/TO/milman
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (Failure, Screen, check, end_session, program_folder, require,  # noqa: E402
                      run, wait_until)

try:
    import pyatspi  # noqa: E402
    from gi.repository import GLib  # noqa: E402
except ImportError:
    print("pyatspi is not installed (scripts/setup.sh test): skipped")
    sys.exit(0)

SPHERES = ["Общежитейская (Ож)", "Рабочая - Учебная (Ра)"]
EMOTIONAL = "Эмоциональное поведение"
SCALES = ["П", "К", "С", "О", "Д", "ДР", "ОД"]
EMOTIONS = ["Э-А", "Э-C", "Ф-А", "Ф-C"]  # as the emotional chart labels its bars


class Events:
    """AT-SPI events of some types, collected while the GLib loop is pumped."""

    def __init__(self, *types):
        self.seen = []
        self.types = types
        for kind in types:
            pyatspi.Registry.registerEventListener(self.seen.append, kind)

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def wait(self, probe, what, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump(0.1)
            found = probe()
            if found:
                return found
        raise Failure("timed out waiting for " + what)

    def close(self):
        for kind in self.types:
            pyatspi.Registry.deregisterEventListener(self.seen.append, kind)


def sample_scores(path):
    """The sample's 32 scores in profile order, read from its fixed columns."""
    lines = open(path, "rb").read().decode("cp1251").split("\n")
    columns = [[], [], [], []]
    for row in range(8, 15):
        for k in range(4):
            columns[k].append(int(lines[row][2 + 6 * k:8 + 6 * k]))
    emotional = [int(lines[18][4 * k:4 * k + 4]) for k in range(4)]
    return columns[0] + columns[1] + columns[2] + columns[3] + emotional


def expected_descriptions(scores):
    """What each chart must say of the sample, from the scores themselves."""
    def series(values):
        return ", ".join("%s %d" % (s, v) for s, v in zip(SCALES, values))
    return {
        SPHERES[0]: "Идеальное: %s; Реальное: %s" % (series(scores[0:7]), series(scores[7:14])),
        SPHERES[1]: "Идеальное: %s; Реальное: %s" % (series(scores[14:21]),
                                                     series(scores[21:28])),
        EMOTIONAL: ", ".join("%s %d" % (e, v) for e, v in zip(EMOTIONS, scores[28:32])),
    }


def application(pid):
    """The accessible application of the process `pid`, once it is registered."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node):
    """Every accessible below `node`, itself first."""
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(node, role, name=None, prefix=None):
    for n in walk(node):
        if n.getRoleName() != role:
            continue
        if (name is None or n.name == name) and (prefix is None or n.name.startswith(prefix)):
            return n
    return None


def focusable(node):
    return node.getState().contains(pyatspi.STATE_FOCUSABLE)


def check_main_window(app, sample):
    frame = wait_until(lambda: find(app, "frame", prefix="11111.Milman"), "the main frame")
    panel = find(frame, "text", "Record text")
    check(panel is not None and focusable(panel), "the text panel is not a named, focusable text")
    descriptions = expected_descriptions(sample_scores(sample))
    for name, described in descriptions.items():
        chart = find(frame, "filler", name)
        check(chart is not None, "no chart named " + name)
        check(focusable(chart), "the chart %s cannot take the focus" % name)
        check(chart.description.startswith(described),
              "the chart %s says %r, not %r" % (name, chart.description, described))
        check("11111" in chart.description, "the chart %s does not say whose scores" % name)
    menu = find(frame, "menu bar")
    check(menu is not None, "no menu bar")
    items = {menu.getChildAtIndex(i).name for i in range(menu.childCount)}
    for item in ["Open", "Save", "Print…", "PDF…", "Sample", "Group…"]:
        check(item in items, "the menu bar has no item %r: %s" % (item, sorted(items)))
    return frame


def tab_walk(screen, events, window, start, most=12):
    """Tabs until the focus is back on `start`; returns the names the focus
    events gave on the way."""
    events.seen.clear()
    names = []
    for _ in range(most):
        screen.xdotool("key", "--window", str(window), "Tab")
        events.pump(0.4)
        for event in events.seen:
            if event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
                names.append(event.source.name)
        events.seen.clear()
        if names and names[-1] == start:
            return names
    raise Failure("Tab did not come back to %r: %s" % (start, names))


def check_status(frame, events):
    status = events.wait(lambda: find(frame, "status bar", prefix="Saved into"),
                         "the status bar after Ctrl+S")
    spoken = find(status, "notification")
    check(spoken is not None and spoken.name.startswith("Saved into "),
          "no notification says where Save put the files")
    check(spoken.getState().contains(pyatspi.STATE_SHOWING), "the notification does not show")


def check_group_window(screen, milman, folder, env):
    program = subprocess.Popen([milman, "--group", folder], env=env, cwd=os.path.dirname(milman))
    try:
        app = wait_until(lambda: application(program.pid), "the group window's application")
        title = "Group: %s — n = 3" % os.path.basename(folder)
        frame = wait_until(lambda: find(app, "frame", title), "the group window " + title)
        names = {(n.getRoleName(), n.name) for n in walk(frame)}
        for role, name in [("text", "Filter by code, name or file"),
                           ("spin button", "Tested from"), ("spin button", "Tested to"),
                           ("table", "Records"), ("table", "Figures of the group"),
                           ("list", "Files not read")]:
            check((role, name) in names, "the group window has no %s named %r" % (role, name))
        charts = [n for n in walk(frame) if n.getRoleName() == "filler" and
                  n.name in SPHERES + [EMOTIONAL]]
        check(len(charts) == 3, "the group window shows %d charts" % len(charts))
        for chart in charts:
            check("n = 3" in chart.description,
                  "the group chart %s does not say its n: %r" % (chart.name, chart.description))
    finally:
        program.terminate()
        program.wait(timeout=30)


def write_group(folder, sample):
    os.makedirs(folder)
    for i in range(3):
        shutil.copy(sample, os.path.join(folder, "r%d.Result" % i))


def write_session(folder, sample, codes):
    """Records of these codes, each with its own scores, under `folder`."""
    lines = open(sample, "rb").read().decode("cp1251").replace("\r\n", "\n").split("\n")
    os.makedirs(folder)
    for i, code in enumerate(codes):
        record = list(lines)
        record[1] = "Код: %s  Имя: Имя%d  Дата ПФО: 01.02.2024 10:00:00" % (code, i)
        record[18] = "%4d%4d%4d%4d" % (i, i + 1, 12 - i, 3)
        with open(os.path.join(folder, "r%d.Result" % i), "wb") as out:
            out.write(("\r\n".join(record)).encode("cp1251"))


def study_line(frame):
    """The label under the group table that tells the groups and the pairing."""
    return find(frame, "label", prefix="A: ")


def dialog_accept(screen, title, typed=None):
    """Waits for the file dialog `title`, types `typed` into it when given,
    and accepts it with Enter until it closes."""
    dialog = wait_until(lambda: screen.windows(title), "the dialog " + title)[0]
    screen.xdotool("windowactivate", "--sync", str(dialog))
    time.sleep(0.5)
    if typed is not None:
        screen.xdotool("key", "ctrl+a")
        screen.xdotool("type", "--delay", "20", typed)
    for _ in range(3):
        screen.xdotool("key", "Return")
        try:
            wait_until(lambda: not screen.windows(title), "the dialog to close", timeout=5)
            return
        except Failure:
            continue
    raise Failure("the dialog %s did not close" % title)


def keyboard_study(screen, events, milman, workdir, sample):
    """A whole study from the keyboard alone in the group window: the filter,
    Set as A and Set as B through the menu's mnemonics, Compare, Export…,
    PDF… and Retest…, each followed through what the tree then says."""
    first = os.path.join(workdir, "study")
    second = os.path.join(workdir, "again")
    write_session(first, sample, ["Q1", "Q2", "Z1", "Z2"])
    write_session(second, sample, ["Q1", "Q2", "Z1", "Z2"])
    program = subprocess.Popen([milman, "--group", first], env=screen.env,
                               cwd=os.path.dirname(milman))
    try:
        app = wait_until(lambda: application(program.pid), "the group window's application")
        title = "Group: study — n = 4"
        window = wait_until(lambda: screen.windows(title), "the group window " + title)[0]
        frame = wait_until(lambda: find(app, "frame", title), "the group window in the tree")
        screen.xdotool("windowactivate", "--sync", str(window))
        time.sleep(0.5)

        def keys(*pressed):
            screen.xdotool("key", "--delay", "150", *pressed)
            events.pump(0.6)

        field = find(frame, "text", "Filter by code, name or file")
        events.wait(lambda: field.getState().contains(pyatspi.STATE_FOCUSED),
                    "the filter to take the focus")
        names = tab_walk(screen, events, window, field.name, most=30)
        print("Tab in the group window:", " → ".join(names))
        for name in ["Tested from", "Records", "Figures of the group"] + SPHERES + [EMOTIONAL]:
            check(name in names, "Tab never reached %s in the group window: %s" % (name, names))

        def filter_by(text):
            """Types `text` into the filter, which has the focus, and waits
            until the tree shows it there."""
            for _ in range(3):
                keys("ctrl+a")
                screen.xdotool("type", "--delay", "50", text)
                try:
                    events.wait(lambda: field.queryText().getText(0, -1) == text,
                                "the filter to read " + text, timeout=5)
                    events.pump(0.8)  # the rows shown follow a moment later
                    return
                except Failure:
                    screen.xdotool("windowactivate", "--sync", str(window))
            raise Failure("the filter never read " + text)

        def choose(letter, line):
            """Analysis → the item of `letter`, by the menu's mnemonics, until
            the study line reads `line` (a loaded machine may take the menu late)."""
            for _ in range(3):
                keys("alt+a")
                events.pump(0.5)
                keys(letter)
                try:
                    events.wait(lambda: (study_line(frame) or frame).name.startswith(line),
                                "the study line to read " + line, timeout=8)
                    return
                except Failure:
                    continue  # not with Escape, which closes the group window
            raise Failure("Alt+A, %s never gave %r, but %r" %
                          (letter, line, (study_line(frame) or frame).name))

        filter_by("Q")
        choose("a", "A: 2 records, B: 0 records")  # Set as A
        filter_by("Z")
        choose("b", "A: 2 records, B: 2 records")  # Set as B
        keys("ctrl+m")  # Compare: PDF… below then offers the comparison's page

        keys("ctrl+e")  # Export… of the comparison, into the folder typed
        exported = os.path.join(workdir, "exported")
        dialog_accept(screen, "Export the comparison", exported)
        for name in ("scores.csv", "summary.csv", "compare.csv"):
            wait_until(lambda: os.path.isfile(os.path.join(exported, name)), name)
        keys("ctrl+shift+p")  # PDF… of the comparison, offered where the tables went
        dialog_accept(screen, "Write the page as PDF")
        page = os.path.join(exported, "compare Q - Z.pdf")
        wait_until(lambda: os.path.isfile(page), page)

        keys("ctrl+r")  # Retest… with the second folder
        dialog_accept(screen, "Retest: the folder of the second session", second)
        events.wait(lambda: "2 pairs by code" in (study_line(frame) or frame).name,
                    "the retest's pairs in the study line")
    finally:
        program.terminate()
        program.wait(timeout=30)


def main():
    built = os.path.abspath(sys.argv[1])
    require("xdotool", "openbox")
    check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "run this inside dbus-run-session")
    workdir = tempfile.mkdtemp(prefix="milman-e2e-a11y-")
    milman, sample = program_folder(built, workdir)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    screen = Screen(workdir, window_manager="openbox")
    screen.env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    os.environ["DISPLAY"] = screen.display
    program = None
    events = None
    try:
        time.sleep(1.0)  # the accessibility bus comes up
        events = Events("object:state-changed:focused")
        program, window = screen.launch([milman, sample], os.path.dirname(milman))
        app = wait_until(lambda: application(program.pid), "the program on the accessibility bus")
        frame = check_main_window(app, sample)

        screen.xdotool("windowactivate", "--sync", str(window))
        events.wait(lambda: find(frame, "text", "Record text").getState().contains(
            pyatspi.STATE_FOCUSED), "the text panel to take the focus")
        names = tab_walk(screen, events, window, "Record text")
        print("Tab:", " → ".join(names))
        for name in SPHERES + [EMOTIONAL]:
            check(name in names, "Tab never reached the chart %s: %s" % (name, names))

        screen.xdotool("key", "--window", str(window), "ctrl+s")
        check_status(frame, events)
        screen.close_program(program, window)
        program = None

        group = os.path.join(workdir, "Отдел")
        write_group(group, sample)
        check_group_window(screen, milman, group, screen.env)
        keyboard_study(screen, events, milman, workdir, sample)
    finally:
        if events is not None:
            events.close()
        end_session(screen, program, workdir)
        bus.terminate()
    print("e2e accessibility: all checks passed")


if __name__ == "__main__":
    run(main)
