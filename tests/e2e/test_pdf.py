#!/usr/bin/env python3
"""End-to-end test of PDF… and Print… with the real program in Xvfb.

Copies bin/milman into a program folder of its own (with Data/ but no Results/),
opens the sample file through the Open dialog and chooses PDF… from the menu
bar with the keyboard (Alt, the arrow keys, Enter). The file dialog it opens
offers BASE.pdf in the results folder; Enter accepts it. The file must then be
a one-page A4 PDF (pdfinfo) whose text (pdftotext) names the respondent. Chosen
again over a damaged file of that name, PDF… puts a new, whole file in its
place. Last, Ctrl+P opens the print dialog and Escape closes it, writing
nothing; where no print server is known, Ctrl+P and Enter print the page to a
PDF file, offered under the name and in the folder PDF… offers, which must be
such a page too.

Usage: test_pdf.py PATH/TO/milman
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (Failure, Screen, check, end_session, program_folder,  # noqa: E402
                      require, run, save_glyph_x, wait_until)

BASE = "11111.Milman"
PDF_TITLE = "PDF"
PRINT_TITLE = "Print"
# The menu bar's items from the left: Open, Save, Print…, PDF…, Sample, About.
PDF_ITEM = 3


def choose_from_menu_bar(screen, main_window, steps, title):
    """Chooses the menu bar's item `steps` places right of the first by the
    keyboard (Alt alone, Right `steps` times, Enter) and returns the window
    titled `title` that it opens."""
    for _ in range(3):
        screen.xdotool("windowfocus", "--sync", str(main_window))
        screen.xdotool("key", "alt")
        screen.xdotool("key", "--delay", "100", *(["Right"] * steps + ["Return"]))
        try:
            return wait_until(lambda: screen.windows(title), "the %s window" % title,
                              timeout=10)[0]
        except Failure:
            # The keys went astray (e.g. the window took focus late): leave the
            # menu bar and try again.
            screen.xdotool("key", "Escape")
    raise Failure("choosing item %d of the menu bar did not open the %s window" % (steps, title))


def cups_may_have_printers():
    """Whether a print server may answer the print dialog with real printers."""
    return (bool(os.environ.get("CUPS_SERVER")) or
            any(os.path.exists(p) for p in ("/run/cups/cups.sock", "/var/run/cups/cups.sock",
                                            "/etc/cups/client.conf")))


def pdf_facts(path):
    """pdfinfo's fields of a PDF file as a dict, and its text."""
    info = subprocess.run(["pdfinfo", path], check=False, capture_output=True, text=True)
    check(info.returncode == 0, "pdfinfo cannot read %s: %s" % (path, info.stderr))
    fields = {}
    for line in info.stdout.splitlines():
        key, _, value = line.partition(":")
        fields[key.strip()] = value.strip()
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True, capture_output=True,
                          text=True).stdout
    return fields, text


def check_report_pdf(path, identification):
    fields, text = pdf_facts(path)
    check(fields.get("Pages") == "1", "%s has %s pages" % (path, fields.get("Pages")))
    check(fields.get("Page size", "").startswith("595 x 842 pts"),
          "%s's page is %s" % (path, fields.get("Page size")))
    for part in identification:
        check(part in text, "%s's text lacks %r:\n%s" % (path, part, text))


def export_pdf(screen, main_window, target, confirm_replace):
    """PDF… from the menu bar, its offered name accepted with Enter; waits for the
    dialog to close and returns the target's (inode, size) once written."""
    before = os.stat(target).st_ino if os.path.exists(target) else None
    dialog = choose_from_menu_bar(screen, main_window, PDF_ITEM, PDF_TITLE)
    screen.xdotool("windowfocus", "--sync", str(dialog))
    screen.xdotool("key", "Return")
    if confirm_replace:
        # The dialog asks before it replaces a file, in a box of the same title,
        # whose default answer is No: "y" answers Yes.
        wait_until(lambda: len(screen.windows(PDF_TITLE)) == 2, "the question to replace")
        box = [w for w in screen.windows(PDF_TITLE) if w != dialog][0]
        screen.xdotool("windowfocus", "--sync", str(box))
        screen.xdotool("key", "y")
    wait_until(lambda: not screen.windows(PDF_TITLE), "the PDF dialog to close")

    def written():
        if not os.path.isfile(target):
            return None
        status = os.stat(target)
        return status.st_ino != before and (status.st_ino, status.st_size)

    return wait_until(written, "the PDF file " + target)


def main():
    built = os.path.abspath(sys.argv[1])
    require("pdfinfo", "pdftotext")
    workdir = tempfile.mkdtemp(prefix="milman-e2e-pdf-")
    milman, sample = program_folder(built, workdir)
    results = os.path.join(os.path.dirname(milman), "Results")
    target = os.path.join(results, BASE + ".pdf")
    with open(sample, "rb") as f:
        line = f.read().split(b"\r\n")[1].decode("cp1251")
    # "Код: 11111  Имя: NAME  Дата ПФО: 22.06.2011 10:01:17" as the page's heading shows it.
    code = line.split("Код:")[1].split("Имя:")[0].strip()
    name = line.split("Имя:")[1].split("Дата")[0].strip()
    day, month, year = line.split("Дата ПФО:")[1].split()[0].split(".")
    identification = ["Код: " + code, "Имя: " + name, "%s-%s-%s" % (year, month, day)]

    screen = Screen(workdir)
    # The print dialog offers its file in the home folder: one of the test's own.
    home = os.path.join(workdir, "home")
    os.makedirs(home)
    screen.env["HOME"] = home
    program = None
    try:
        program, main_window, window = screen.start([milman], home)
        _, row, dark = screen.settled_menu(window)
        screen.open_record(dark[0] + 12, row, sample)
        wait_until(lambda: save_glyph_x(screen.shot(), window), "the record to show")

        # PDF…: the offered BASE.pdf in the results folder, made where it is missing.
        _, size = export_pdf(screen, main_window, target, confirm_replace=False)
        check(sorted(os.listdir(results)) == [BASE + ".pdf"],
              "Results/ holds %s" % os.listdir(results))
        check_report_pdf(target, identification)

        # Chosen again over a damaged file of that name: a new file takes its place
        # whole, with none of the old bytes left behind.
        with open(target, "r+b") as f:
            f.seek(size // 2)
            f.write(b"DAMAGED" * (size // 7 + 1000))
        export_pdf(screen, main_window, target, confirm_replace=True)
        check(sorted(os.listdir(results)) == [BASE + ".pdf"],
              "Results/ holds %s" % os.listdir(results))
        with open(target, "rb") as f:
            data = f.read()
        check(b"DAMAGED" not in data and data.rstrip().endswith(b"%%EOF"),
              "the replaced PDF keeps bytes of the old file")
        check_report_pdf(target, identification)

        # Ctrl+P: the print dialog; Escape closes it and nothing is printed or written.
        def print_dialog():
            screen.xdotool("windowfocus", "--sync", str(main_window))
            screen.xdotool("key", "ctrl+p")
            dialog = wait_until(lambda: screen.windows(PRINT_TITLE), "the print dialog")[0]
            screen.xdotool("windowfocus", "--sync", str(dialog))

        print_dialog()
        screen.xdotool("key", "Escape")
        wait_until(lambda: not screen.windows(PRINT_TITLE), "Escape to close the print dialog")
        time.sleep(0.5)
        check(program.poll() is None, "the program ended after the print dialog")
        check(sorted(os.listdir(results)) == [BASE + ".pdf"],
              "Results/ holds %s" % os.listdir(results))
        check(not [n for n in os.listdir(home) if n.endswith(".pdf")],
              "the cancelled print dialog wrote a file")

        # With no printer known, the dialog's printer is "Print to File (PDF)" and
        # it offers the file PDF… offers, BASE.pdf in the results folder: Enter
        # prints the page there. Where a print server may know real printers,
        # Enter could print on paper, so that step is left out.
        if cups_may_have_printers():
            print("e2e pdf: a print server may be there; printing to a file is not tried")
        else:
            os.remove(target)
            print_dialog()
            screen.xdotool("key", "Return")
            wait_until(lambda: not screen.windows(PRINT_TITLE), "the print dialog to close")
            printed = target
            wait_until(lambda: os.path.isfile(printed), "the printed file " + printed)
            check_report_pdf(printed, identification)

        screen.close_program(program, main_window)
        program = None
    finally:
        end_session(screen, program, workdir)
    print("e2e pdf: all checks passed")


if __name__ == "__main__":
    run(main)
