#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Makes the program's pictures and icons with the Python standard library alone.

    make_images.py                 writes the built-in picture and the icons into assets/
    make_images.py --assets DIR    the same, into DIR
    make_images.py --hicolor DIR   only the desktop's icons (every hicolor size and an SVG)
    make_images.py --days DIR      writes the day pictures S01.BMP .. S31.BMP into DIR
    make_images.py --preview DIR   also writes true-colour PNG previews of what it draws

Everything is drawn from code with fixed seeds, so a rerun gives the same bytes."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import imagefiles  # noqa: E402


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def picture_bmp(canvas):
    rows = canvas.rows()
    palette = imagefiles.median_cut(rows, 256)
    return imagefiles.bmp8(imagefiles.quantise(rows, palette), palette), rows


def preview(rows, path):
    write(path, imagefiles.png_rgba([[(r, g, b, 255) for r, g, b in row] for row in rows]))


def make_assets(out, preview_dir):
    import icons
    import picture

    data, rows = picture_bmp(picture.render())
    assert len(data) == 108078
    write(os.path.join(out, "Picture.bmp"), data)
    if preview_dir:
        preview(rows, os.path.join(preview_dir, "Picture-truecolour.png"))

    ico, png = icons.main_icon()
    write(os.path.join(out, "MainIcon.ico"), ico)
    write(os.path.join(out, "MainIcon.png"), png)
    about = icons.program_icon()
    assert len(about) == 630
    write(os.path.join(out, "ProgramIcon.bmp"), about)
    make_hicolor(os.path.join(out, "icons"))


def make_hicolor_size(args):
    size, out = args
    import icons

    write(os.path.join(out, "lorvane-%d.png" % size), icons.hicolor_icon(size))


def make_hicolor(out):
    """The desktop's icons: the main icon at every hicolor size, and as a scalable SVG."""
    from concurrent.futures import ProcessPoolExecutor

    import icons

    os.makedirs(out, exist_ok=True)
    jobs = [(size, out) for size in icons.HICOLOR_SIZES]
    with ProcessPoolExecutor(max_workers=min(len(jobs), os.cpu_count() or 1)) as pool:
        list(pool.map(make_hicolor_size, jobs))
    write(os.path.join(out, "lorvane.svg"), icons.main_icon_svg())


def make_day(args):
    day, out = args
    import days

    data, _ = picture_bmp(days.render(day))
    write(os.path.join(out, "S%02d.BMP" % day), data)
    return day


def make_days(out, only):
    from concurrent.futures import ProcessPoolExecutor

    os.makedirs(out, exist_ok=True)
    wanted = only or list(range(1, 32))
    jobs = [(d, out) for d in wanted]
    workers = min(len(jobs), os.cpu_count() or 1)
    if workers > 1:
        with ProcessPoolExecutor(max_workers=workers) as pool:
            list(pool.map(make_day, jobs))
    else:
        for job in jobs:
            make_day(job)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", metavar="DIR", help="where the picture and icons go")
    parser.add_argument("--days", metavar="DIR", help="write the day pictures into DIR")
    parser.add_argument("--hicolor", metavar="DIR", help="write only the desktop's icons")
    parser.add_argument("--day", type=int, action="append", help="only this day (repeatable)")
    parser.add_argument("--preview", metavar="DIR", help="also write PNG previews")
    args = parser.parse_args()
    if args.days:
        make_days(args.days, args.day)
    elif args.hicolor:
        make_hicolor(args.hicolor)
    else:
        make_assets(args.assets or os.path.dirname(here), args.preview)


if __name__ == "__main__":
    main()
