#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""What the settings write gives up on the FUSE file systems of tests/program/FuseTest.py, beside
the local disk: how often another program's open of the settings file finds no file while a file
is renamed over it (FUSE has no atomic rename: the name is gone for a moment), and how many of an
in-place writer's rewrites are lost beside starts of the program, which writes there with a
rename after a look at the name, having no RENAME_EXCHANGE to put back a file changed meanwhile.

Usage: bench/fuse_writer.py [starts per layout] (default 200; needs root, /dev/fuse, the default
preset built)
"""

import multiprocessing
import os
import sys
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "program"))
sys.dont_write_bytecode = True

import FuseTest  # noqa: E402
from Harness import World  # noqa: E402

BUILD = os.path.join(TOP, "build", "default")
RENAMES = 2000


def opener(directory, stop, result):
    opened = missing = 0
    while not stop.is_set():
        try:
            os.close(os.open(os.path.join(directory, "file"), os.O_RDWR))
            opened += 1
        except FileNotFoundError:
            missing += 1
    result.put((opened, missing))


def rename_gap(directory):
    """Renames a fresh file over one name while another process opens that name in a loop."""
    with open(os.path.join(directory, "file"), "wb") as f:
        f.write(b"x")
    stop, result = multiprocessing.Event(), multiprocessing.Queue()
    other = multiprocessing.Process(target=opener, args=(directory, stop, result))
    other.start()
    started = time.monotonic()
    for _ in range(RENAMES):
        temporary = os.path.join(directory, ".file.new")
        with open(temporary, "wb") as f:
            f.write(b"x" * 100)
        os.rename(temporary, os.path.join(directory, "file"))
    took = time.monotonic() - started
    stop.set()
    opened, missing = result.get()
    other.join()
    os.remove(os.path.join(directory, "file"))
    return f"{RENAMES} renames in {took:.1f} s; {opened} opens beside them, {missing} found no file"


def measure(world, name):
    directory = world.program_parent
    print(f"{name}: {rename_gap(directory)}", flush=True)
    FuseTest.beside_an_in_place_writer(world)


def main():
    FuseTest.STARTS = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    os.environ["LORVANE_IN_PLACE_WRITER"] = os.path.join(BUILD, "tests", "lorvane_in_place_writer")
    os.environ.setdefault("DBUS_SESSION_BUS_ADDRESS", "disabled:")
    print(f"load: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    for name, layout in (("local disk", None), ("ntfs-3g", FuseTest.NTFS),
                         ("exfat-fuse", FuseTest.EXFAT)):
        with World(name.replace(" ", ""), os.path.join(BUILD, "program", "lorvane"),
                   os.path.join(BUILD, "screenshots", "bench")) as world:
            if layout is None:
                measure(world, name)
            else:
                with FuseTest.mounted(world, layout):
                    measure(world, name)


if __name__ == "__main__":
    main()
