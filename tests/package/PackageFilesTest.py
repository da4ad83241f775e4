# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The files that the package ships besides the program, checked with the desktop's and Debian's
own validators where there is one.

Usage: /usr/bin/python3 PackageFilesTest.py <source directory> <build directory> <test name>
"""

import fnmatch
import os
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                          **kwargs)


def read(path):
    with open(path, "rb") as f:
        return f.read()


HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def icons(source, build):
    """The committed icons are what the drawing scripts make of the main icon's motif, at every
    size, and the 32-pixel one is the program's own icon."""
    committed = os.path.join(source, "assets", "icons")
    with tempfile.TemporaryDirectory() as fresh:
        done = run([sys.executable, "-B", os.path.join(source, "assets", "make", "make_images.py"),
                    "--hicolor", fresh])
        check(done.returncode == 0, "make_images.py --hicolor failed:\n" + done.stdout.decode())
        made = sorted(os.listdir(fresh))
        check(made == sorted(os.listdir(committed)),
              f"the scripts make {made}, assets/icons holds {sorted(os.listdir(committed))}")
        for name in made:
            check(read(os.path.join(fresh, name)) == read(os.path.join(committed, name)),
                  f"assets/icons/{name} is not what the scripts make: run "
                  "assets/make/make_images.py --hicolor assets/icons")
    for size in HICOLOR_SIZES:
        png = read(os.path.join(committed, f"lorvane-{size}.png"))
        width, height, depth, kind = struct.unpack(">IIBB", png[16:26])
        check((width, height, depth, kind) == (size, size, 8, 6),
              f"lorvane-{size}.png is {width} x {height}, depth {depth}, colour type {kind}")
    check(read(os.path.join(committed, "lorvane-32.png"))
          == read(os.path.join(source, "assets", "MainIcon.png")),
          "the 32-pixel desktop icon is not the program's own icon")
    svg = os.path.join(committed, "lorvane.svg")
    with tempfile.TemporaryDirectory() as out:
        done = run(["rsvg-convert", "-w", "256", "-h", "256", "-o",
                    os.path.join(out, "svg.png"), svg])
        check(done.returncode == 0, "the SVG icon does not render:\n" + done.stdout.decode())


def desktop_entry(source, build):
    done = run(["desktop-file-validate", os.path.join(source, "app", "lorvane.desktop")])
    check(done.returncode == 0 and not done.stdout.strip(),
          "desktop-file-validate:\n" + done.stdout.decode())


def metainfo(source, build):
    path = os.path.join(source, "packaging", "org.example.lorvane.metainfo.xml")
    done = run(["appstreamcli", "validate", "--no-net", "--pedantic", "--explain", path])
    check(done.returncode == 0 and b"pedantic:" not in done.stdout,
          "appstreamcli validate:\n" + done.stdout.decode())


def manual_pages(source, build):
    """Both manual pages render without a warning and describe the command's two options."""
    for name in ("lorvane.1", "lorvane.ru.1"):
        path = os.path.join(source, "packaging", name)
        done = run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z", path],
                   env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(done.returncode == 0 and not done.stdout.strip(),
              f"groff warns on {name}:\n" + done.stdout.decode())
        text = read(path).decode()
        for option in (r"\-\-help", r"\-\-version"):
            check(option in text, f"{name} does not describe {option}")


def copyright_file(source, build):
    """The package's copyright file is .reuse/dep5 with the files' own licence as "Files: *"
    and the licence's text, and every pattern of .reuse/dep5 names a file of the project."""
    made = read(os.path.join(build, "packaged", "copyright")).decode()
    paragraphs = made.strip().split("\n\n")
    check(paragraphs[0] == read(os.path.join(source, ".reuse", "dep5")).decode().split("\n\n")[0],
          "the copyright file's header is not .reuse/dep5's")
    check(paragraphs[1].startswith("Files: *\n"), "no Files: * paragraph after the header")
    check(paragraphs[-1].startswith("License: MIT\n Permission is hereby granted"),
          "the copyright file has no text of the MIT licence")
    files = []
    for here, dirs, names in os.walk(source):
        dirs[:] = [d for d in dirs if d not in (".git", "build")]
        files += [os.path.relpath(os.path.join(here, n), source) for n in names]
    patterns = []
    for paragraph in paragraphs[2:]:
        if paragraph.startswith("Files:"):
            first = paragraph.split("\nCopyright:")[0]
            patterns += first[len("Files:"):].split()
    for pattern in patterns:
        check(any(fnmatch.fnmatchcase(f, pattern) for f in files),
              f".reuse/dep5 names {pattern}, which matches no file")


TESTS = {
    "Icons": icons,
    "DesktopEntry": desktop_entry,
    "Metainfo": metainfo,
    "ManualPages": manual_pages,
    "CopyrightFile": copyright_file,
}

if __name__ == "__main__":
    source, build, name = sys.argv[1:4]
    try:
        TESTS[name](source, build)
    except TestFailure as failure:
        sys.stderr.write(f"FAILED {name}: {failure}\n")
        sys.exit(1)
    print(f"passed {name}")
