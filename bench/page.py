# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The sections of bench/README.md that the bench scripts write, each between two marks."""
import os

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "README.md")


def write_section(begin_mark, end_mark, text, path=README):
    """Puts text between the two marks, in place of what stood there. The page is read and
    rewritten through one descriptor, so that what is written is the page that was read."""
    fd = os.open(path, os.O_RDWR | os.O_NOFOLLOW | os.O_CLOEXEC)
    with open(fd, "r+", encoding="utf-8") as f:
        page = f.read()
        begin, end = page.index(begin_mark) + len(begin_mark), page.index(end_mark)
        f.seek(0)
        f.write(page[:begin] + "\n" + text + page[end:])
        f.truncate()
