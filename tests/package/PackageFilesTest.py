# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The files that the package ships besides the program, checked with the desktop's and Debian's
own validators where there is one.

Usage: /usr/bin/python3 PackageFilesTest.py <source directory> <build directory> <test name>
The build's application id, version, release date and maintainer come in LORVANE_APP_ID,
LORVANE_VERSION, LORVANE_RELEASE_DATE and LORVANE_MAINTAINER.
"""

import fnmatch
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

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


APP_ID = os.environ.get("LORVANE_APP_ID", "")
VERSION = os.environ.get("LORVANE_VERSION", "")
RELEASE_DATE = os.environ.get("LORVANE_RELEASE_DATE", "")
MAINTAINER = os.environ.get("LORVANE_MAINTAINER", "")


def configured(build, name):
    return os.path.join(build, "configured", name)


def desktop_entry(source, build):
    done = run(["desktop-file-validate", configured(build, APP_ID + ".desktop")])
    check(done.returncode == 0 and not done.stdout.strip(),
          "desktop-file-validate:\n" + done.stdout.decode())


def metainfo(source, build):
    path = configured(build, APP_ID + ".metainfo.xml")
    done = run(["appstreamcli", "validate", "--no-net", "--pedantic", "--explain", path])
    check(done.returncode == 0 and b"pedantic:" not in done.stdout,
          "appstreamcli validate:\n" + done.stdout.decode())


# The sections a manual page has, as man-pages(7) lists them, in each page's language.
MANUAL_SECTIONS = {
    "lorvane.1": ("FILES", "EXIT STATUS", "REPORTING BUGS", "AUTHORS", "COPYRIGHT"),
    "lorvane.ru.1": ("ФАЙЛЫ", "КОД ЗАВЕРШЕНИЯ", "ОБ ОШИБКАХ СООБЩАЙТЕ", "АВТОРЫ", "АВТОРСКИЕ ПРАВА"),
}


def manual_pages(source, build):
    """Both manual pages render without a warning, describe the command's two options and have
    the usual sections; FILES says what stays in the home directory when the package goes."""
    for name, sections in MANUAL_SECTIONS.items():
        path = configured(build, name)
        done = run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z", path],
                   env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(done.returncode == 0 and not done.stdout.strip(),
              f"groff warns on {name}:\n" + done.stdout.decode())
        text = read(path).decode()
        for option in (r"\-\-help", r"\-\-version"):
            check(option in text, f"{name} does not describe {option}")
        heads = [line[4:].strip('"') for line in text.splitlines() if line.startswith(".SH ")]
        for section in sections:
            check(section in heads, f"{name} has no section {section}: {heads}")
        files = text.split(f'.SH {sections[0]}\n')[1].split("\n.SH ")[0]
        check("~/.local/share/lorvane" in files and "purge" in files,
              f"the FILES section of {name} does not say what stays after the package is purged")


def installed(build, prefix):
    done = run(["cmake", "--install", build, "--prefix", prefix])
    check(done.returncode == 0, "cmake --install failed:\n" + done.stdout.decode())
    return os.path.join(prefix, "share")


def entry_keys(path):
    keys = {}
    for line in read(path).decode().splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            keys[key] = value
    return keys


LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def identity(source, build):
    """The desktop entry, the AppStream component and the icons carry one id, the entry's names
    are the component's, and no file of the package names a placeholder address."""
    with tempfile.TemporaryDirectory() as prefix:
        share = installed(build, prefix)
        entries = os.listdir(os.path.join(share, "applications"))
        check(entries == [APP_ID + ".desktop"], f"desktop entries {entries}, id {APP_ID}")
        infos = os.listdir(os.path.join(share, "metainfo"))
        check(infos == [APP_ID + ".metainfo.xml"], f"metainfo files {infos}, id {APP_ID}")
        component = ElementTree.parse(os.path.join(share, "metainfo", infos[0])).getroot()
        check(component.findtext("id") == APP_ID, f"component id {component.findtext('id')}")
        launchable = component.findtext("launchable[@type='desktop-id']")
        check(launchable == entries[0], f"the component launches {launchable}")
        entry = entry_keys(os.path.join(share, "applications", entries[0]))
        check(entry["Icon"] == APP_ID, f"the entry's icon is {entry['Icon']}")
        names = {n.get(LANG): n.text for n in component.findall("name")}
        check((entry["Name"], entry["Name[ru]"]) == (names[None], names["ru"]),
              f"the entry is named {entry['Name']!r}, {entry['Name[ru]']!r}; the component "
              f"{names[None]!r}, {names['ru']!r}")
        icons = []
        for here, _, files in os.walk(os.path.join(share, "icons")):
            icons += [os.path.relpath(os.path.join(here, f), share) for f in files]
        wanted = [f"icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in HICOLOR_SIZES]
        wanted.append(f"icons/hicolor/scalable/apps/{APP_ID}.svg")
        check(sorted(icons) == sorted(wanted), f"the icons installed are {sorted(icons)}")
        placeholder = re.compile(rb"example\.(org|com|net)|\.example\b|@example\b")
        # The addresses of whoever answers for the package or the build are theirs to choose:
        # the package's maintainer, those who signed the changelog, and the build's maintainer.
        signed = read(os.path.join(source, "debian", "control")).decode()
        signed += read(os.path.join(source, "debian", "changelog")).decode()
        addresses = set(re.findall(r"^(?:Maintainer: | -- ).*<([^>]+)>", signed, re.M))
        addresses.update(re.findall(r"<([^>]+)>", MAINTAINER))
        for here, _, files in os.walk(prefix):
            for name in files:
                path = os.path.join(here, name)
                data = read(path)
                if name.endswith(".gz"):
                    data = gzip.decompress(data)
                for address in addresses:
                    data = data.replace(address.encode(), b"")
                found = placeholder.search(data)
                check(not found, f"{os.path.relpath(path, prefix)} names the placeholder "
                                 f"{found and found.group().decode()}")


def first_changelog_entry(source):
    text = read(os.path.join(source, "debian", "changelog")).decode()
    version = re.match(r"lorvane \(([^)]+)\)", text).group(1)
    date = re.search(r"^ -- .*?  (.+)$", text, re.M).group(1)
    return version, date


def version(source, build):
    """The version and date of the changelog's newest entry, as CMake reads them, are those that
    Debian's tools read there, the metainfo's newest release, both manual pages and the
    command's --version."""
    check(VERSION and RELEASE_DATE, "no version or release date given")
    component = ElementTree.parse(configured(build, APP_ID + ".metainfo.xml")).getroot()
    release = component.find("releases/release")
    check((release.get("version"), release.get("date")) == (VERSION, RELEASE_DATE),
          f"the metainfo's newest release is {release.get('version')} of {release.get('date')}")
    for name in MANUAL_SECTIONS:
        head = read(configured(build, name)).decode().split("\n.TH ")[1].split("\n")[0]
        check(head.startswith(f'LORVANE 1 {RELEASE_DATE} "Lorvane {VERSION}"'),
              f"{name} is headed {head}")
    logged, date = first_changelog_entry(source)
    check(logged == VERSION, f"the changelog's newest entry is {logged}")
    done = run(["date", "-u", "-d", date, "+%F"])
    check(done.stdout.decode().strip() == RELEASE_DATE, f"the changelog's newest entry is of {date}")
    done = run(["/bin/sh", os.path.join(build, "launcher", "lorvane"), "--version"])
    check(done.stdout == f"lorvane {VERSION}\n".encode(), f"--version says {done.stdout!r}")
    done = run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"),
                "-SVersion"])
    packaged = done.stdout.decode().strip()
    check(done.returncode == 0 and packaged == VERSION, f"the package's version is {packaged}")


def copyright_file(source, build):
    """The package's copyright file is what cmake/DebianCopyright.cmake makes of .reuse/dep5: its
    stanzas with the files' own licence as "Files: *" and the licence's text; and every pattern
    of .reuse/dep5 names a file of the project."""
    made = read(os.path.join(source, "debian", "copyright")).decode()
    with tempfile.TemporaryDirectory() as fresh:
        done = run(["cmake", f"-DSOURCE={source}", f"-DOUTPUT={fresh}/copyright", "-P",
                    os.path.join(source, "cmake", "DebianCopyright.cmake")])
        check(done.returncode == 0, "DebianCopyright.cmake failed:\n" + done.stdout.decode())
        check(read(os.path.join(fresh, "copyright")).decode() == made,
              "debian/copyright is not what .reuse/dep5 and LICENSES/ make: run cmake "
              "-DSOURCE=. -DOUTPUT=debian/copyright -P cmake/DebianCopyright.cmake")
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


def listed(deps, *sections):
    done = run([deps, "--list", *sections])
    check(done.returncode == 0, f"deps.sh --list {' '.join(sections)} failed:\n" + done.stdout.decode())
    return done.stdout.decode().split()


def control_names(field):
    """The package names of one field of debian/control's paragraphs, without substitutions,
    architecture qualifiers and build profiles."""
    names = []
    for item in field.replace("\n", " ").split(","):
        item = item.strip()
        if item and not item.startswith("${"):
            names.append((item.split()[0].split(":")[0], "<!nocheck>" in item))
    return names


def control_field(text, name):
    match = re.search(rf"^{name}:((?:\n[ #].*)+)", text, re.M)
    check(match, f"debian/control has no {name}")
    return "\n".join(line for line in match.group(1).split("\n") if not line.startswith("#"))


# Tools that only the tests, the benchmarks and the package's build use: none belongs to a user's
# run of the program.
TEST_TOOLS = ("libgtest-dev", "xvfb", "weston", "wine", "wine64", "wine32:i386",
              "gcc-mingw-w64-x86-64", "gcc-mingw-w64-i686", "nasm", "lintian", "debhelper",
              "stress-ng", "valgrind", "clang", "strace", "libbenchmark-dev", "reuse")


def dependencies(source, build):
    """Each package of scripts/packages.txt is in exactly one of its sections; the run command
    installs only what the build and the program need, which holds what debian/control says they
    need; and deps.sh refuses a list whose sections are not clean rather than install a set that
    nobody chose."""
    deps = os.path.join(source, "scripts", "deps.sh")
    text = read(os.path.join(source, "scripts", "packages.txt")).decode()
    sections = {}
    current = None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            current = line[1:-1]
            check(current not in sections, f"packages.txt names [{current}] twice")
            sections[current] = []
        else:
            check(current is not None, f"packages.txt: {line} is in no section")
            sections[current].append(line)
    check(sorted(sections) == ["build", "run", "test"], f"packages.txt has sections {sorted(sections)}")
    every = [p for names in sections.values() for p in names]
    twice = sorted({p for p in every if every.count(p) > 1})
    check(not twice, f"packages.txt holds {twice} in more than one section")
    for name, names in sections.items():
        check(listed(deps, name) == names, f"deps.sh --list {name} is not the section [{name}]")
    check(listed(deps) == every, "deps.sh --list without a section is not the whole list")

    for script, expected in (("run.sh", ["build", "run"]), ("test.sh", ["build", "run", "test"])):
        calls = re.findall(r'^"\$top/scripts/deps\.sh"(.*)$',
                           read(os.path.join(source, "scripts", script)).decode(), re.M)
        check([c.split() for c in calls] == [expected],
              f"scripts/{script} installs the sections {calls}, not {expected}")
    for_run = listed(deps, "build", "run")
    check(not set(for_run) & set(TEST_TOOLS),
          f"the run command installs the test tools {sorted(set(for_run) & set(TEST_TOOLS))}")

    control = read(os.path.join(source, "debian", "control")).decode()
    needed = [n for n, test in control_names(control_field(control, "Build-Depends"))
              if not test and n != "debhelper-compat"]
    needed += [n for n, _ in control_names(control_field(control, "Depends"))]
    needed += [n for n, _ in control_names(control_field(control, "Recommends"))]
    lacking = sorted(set(needed) - set(for_run))
    check(not lacking, f"the run command does not install {lacking}, which debian/control needs")

    bad_lists = (
        ("a package in two sections", "[build]\ncmake\n[run]\ncmake\n", ()),
        ("a package before any section", "cmake\n[build]\nninja-build\n", ()),
        ("a section named twice", "[build]\ncmake\n[build]\nninja-build\n", ()),
        ("a section that the list lacks", "[build]\ncmake\n", ("run",)),
    )
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "deps.sh")
        with open(copy, "wb") as f:
            f.write(read(deps))
        os.chmod(copy, 0o755)
        for case, body, asked in bad_lists:
            with open(os.path.join(scratch, "packages.txt"), "w") as f:
                f.write(body)
            done = run([copy, "--list", *asked])
            check(done.returncode != 0, f"deps.sh takes {case}: {done.stdout.decode()!r}")


TESTS = {
    "Icons": icons,
    "DesktopEntry": desktop_entry,
    "Metainfo": metainfo,
    "ManualPages": manual_pages,
    "Identity": identity,
    "Version": version,
    "CopyrightFile": copyright_file,
    "Dependencies": dependencies,
}

if __name__ == "__main__":
    source, build, name = sys.argv[1:4]
    try:
        TESTS[name](source, build)
    except TestFailure as failure:
        sys.stderr.write(f"FAILED {name}: {failure}\n")
        sys.exit(1)
    print(f"passed {name}")
