#!/usr/bin/env python3
# bench/first_screen.py KOVA DIR RUNS MARKER: the time from the Enter of a command
# to its first screen, in kova on a pseudo-terminal of 80 x 25 in DIR (with BIG.DAT
# there): BROWSE until its grid shows, and LIST NEXT 18 from record 1 until its
# last row shows. MARKER is a text of row 23 in both (the NAME of record 18); the
# grid is there when its key line is too. Prints "browse MS" and "list MS", one
# line per run. Reading the pseudo-terminal as the output comes costs a few
# microseconds a read, far below the times measured.
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

kova, directory, runs, marker = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].encode()

pid, fd = pty.fork()
if pid == 0:
    os.chdir(directory)
    os.environ["TERM"] = "xterm-256color"
    os.execv(kova, [kova])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))


def read_until(*texts, timeout=600.0):
    """Reads the terminal's output until every text has come; the time it took."""
    seen, start = b"", time.perf_counter()
    while not all(text in seen for text in texts):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            sys.exit("first_screen.py: no %r from kova" % (texts,))
        seen += os.read(fd, 65536)
    return (time.perf_counter() - start) * 1000, seen


def send(keys):
    os.write(fd, keys)


def settle(seconds):
    """Waits, taking in and dropping what the terminal shows meanwhile."""
    end = time.perf_counter() + seconds
    while (left := end - time.perf_counter()) > 0:
        if select.select([fd], [], [], left)[0]:
            os.read(fd, 65536)


read_until(b"Vornetic presents")
send(b"x")
read_until(b"No file in use")
send(b"USE BIG\r")
read_until(b"records of")  # the file line: the file is in use
for _ in range(runs):
    # A clear window first: a terminal is sent only the cells that change, and the
    # marker must not stand where the last run left it.
    send(b"CLS\r")
    settle(0.2)
    send(b"GO 1\r")
    settle(0.2)
    send(b"BROWSE\r")
    ms, _ = read_until(marker, b"F8:Continue")
    print("browse %.3f" % ms, flush=True)
    send(b"\x1b")
    settle(0.3)  # the Esc stands alone, and the screen comes back
    send(b"CLS\r")
    settle(0.2)
    send(b"GO 1\r")
    settle(0.2)
    send(b"LIST NEXT 18\r")
    ms, _ = read_until(marker)
    print("list %.3f" % ms, flush=True)
    settle(0.2)
send(b"QUIT\r")
os.waitpid(pid, 0)
