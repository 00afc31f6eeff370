#!/usr/bin/env python3
"""bmp2gif's output faults and unusual targets, with the real tool.

An output fault names the output file and the system's reason; a folder in
the output's place is refused; a FIFO is written through and stays a FIFO; a
symlink keeps pointing at the file that receives the picture; a file size
limit gives a message instead of killing the tool, and leaves no temporary
file behind.

Usage: test_bmp2gif_output.py PATH/TO/bmp2gif
"""

import os
import resource
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import check, run  # noqa: E402


def bmp(width, height):
    """A 24-bit bottom-up BMP of a colour ramp."""
    row = bytearray()
    for x in range(width):
        row += bytes((x * 7 % 256, x * 3 % 256, x % 256))
    row += b"\0" * (-len(row) % 4)
    pixels = bytes(row) * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return header + info + pixels


def convert(tool, source, target, limit=None):
    def limited():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    result = subprocess.run([tool, source, target], capture_output=True, text=True,
                            preexec_fn=limited, timeout=60)
    return result.returncode, result.stderr


def main():
    tool = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="milman-bmp2gif-")
    try:
        source = os.path.join(workdir, "in.bmp")
        with open(source, "wb") as f:
            f.write(bmp(64, 32))

        # A folder where the output goes.
        folder = os.path.join(workdir, "out.gif")
        os.mkdir(folder)
        code, err = convert(tool, source, folder)
        check(code == 1, "status %d for a folder" % code)
        check(err == "bmp2gif: Cannot create file %s: Is a directory\n" % folder,
              "message for a folder: %r" % err)
        os.rmdir(folder)

        # A file size limit below the picture's size.
        out = os.path.join(workdir, "limited.gif")
        code, err = convert(tool, source, out, limit=200)
        check(code == 1, "status %d under a file size limit" % code)
        check(err == "bmp2gif: Cannot create file %s: File too large\n" % out,
              "message under a file size limit: %r" % err)
        check(sorted(os.listdir(workdir)) == ["in.bmp"],
              "left behind: %s" % os.listdir(workdir))

        # A FIFO with a reader is written through.
        fifo = os.path.join(workdir, "pipe.gif")
        os.mkfifo(fifo)
        received = []
        reader = threading.Thread(target=lambda: received.append(open(fifo, "rb").read()))
        reader.start()
        code, err = None, None
        for _ in range(100):
            code, err = convert(tool, source, fifo)
            if code == 0:
                break
        reader.join(timeout=60)
        check(code == 0, "status %d for a FIFO: %s" % (code, err))
        check(received and received[0][:6] == b"GIF87a", "the FIFO's reader got no GIF")
        check(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO was replaced")

        # A symlink keeps pointing at the file that receives the picture.
        real = os.path.join(workdir, "real.gif")
        link = os.path.join(workdir, "link.gif")
        with open(real, "wb") as f:
            f.write(b"old")
        os.symlink("real.gif", link)
        code, err = convert(tool, source, link)
        check(code == 0, "status %d for a symlink: %s" % (code, err))
        check(os.path.islink(link), "the symlink was replaced")
        with open(real, "rb") as f:
            check(f.read(6) == b"GIF87a", "the link's file did not receive the picture")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("bmp2gif output: all checks passed")


if __name__ == "__main__":
    run(main)
