# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The suite's Windows programs started from the menu through Wine.

Usage: /usr/bin/python3 WineTest.py <lorvane binary> <screenshot directory> <test name>

WindowsSibling16Bit, WindowsSibling32Bit, WindowsSiblingMaximised (64-bit) and
WindowsFilesWineCannotLoad run the real Wine, with its 32-bit loader (Debian's wine32:i386, which
scripts/deps.sh installs); the Formats tests run a table of executables against a Wine stand-in of
their own, first on PATH, whose loaders say what it can run, as on hosts without wine32.

The probes, ShowStateProbe16.asm built with nasm and ShowStateProbe.c built with mingw-w64 as a 32-
and a 64-bit program, are put beside the program as Artlist.exe and started with "Работа" →
"Список  по исполнителям". Each reports how it was started.
Wine runs in a prefix of the test's own, with a home and a session bus of the test's own, so that
nothing lands in the user's ~/.wine, ~/.dbus or desktop menus.
"""

import json
import os
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Harness import (FRESH_SETTINGS, START_FAILURE_CAPTION, WORK_ROWS, alert_texts, check, choose,
                     dos_name, end_wine, run_tests, start_session_bus, wait_until,
                     wine_environment)

HERE = os.path.dirname(os.path.abspath(__file__))
SW_SHOWMAXIMIZED = 3

# Wine's first start makes its prefix, which takes far longer than any step of the program.
PREFIX_TIMEOUT = 120
LORVANE_PYTHON = "/usr/bin/python3"  # Debian's, with its gi


def build_probe(target, compiler="x86_64-w64-mingw32-gcc"):
    done = subprocess.run([compiler, "-mwindows", "-O2", "-Wall", "-Wextra",
                           "-Werror", "-o", target, os.path.join(HERE, "ShowStateProbe.c")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(done.returncode == 0, "the probe did not build:\n" + done.stdout.decode())


def pe_magic(path):
    """The optional header's magic of a PE file: 0x10b for PE32, 0x20b for PE32+."""
    with open(path, "rb") as f:
        data = f.read(4096)
    offset = int.from_bytes(data[0x3c:0x40], "little")
    check(data[offset:offset + 4] == b"PE\0\0", f"{path} has no PE header")
    return int.from_bytes(data[offset + 24:offset + 26], "little")


def build_probe16(target):
    done = subprocess.run(["nasm", "-f", "bin", "-o", target,
                           os.path.join(HERE, "ShowStateProbe16.asm")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(done.returncode == 0, "the 16-bit probe did not build:\n" + done.stdout.decode())


def windows_sibling_maximised(world):
    """The Windows program runs from the program directory, maximised, with no arguments."""
    sibling_maximised(world, "x86_64-w64-mingw32-gcc", 0x20b)


def windows_sibling_32_bit(world):
    """The same for a 32-bit Windows program, under a Wine with its 32-bit loader (wine32:i386)."""
    sibling_maximised(world, "i686-w64-mingw32-gcc", 0x10b)


def windows_sibling_16_bit(world, name="program", **locale):
    """The same for a 16-bit Windows program, the suite's own kind, built with nasm: InitTask
    hands it the show state. It writes its report beside itself; its names are those that the
    16-bit side sees (short ones where a name is longer than 8.3), so its directory is checked
    against its own file's, and that file against the program directory by where the report
    appeared."""
    directory = os.path.realpath(world.program_dir(name))
    build_probe16(os.path.join(directory, "Artlist.exe"))
    env = wine_environment(world)
    env.update(locale)
    lines = run_sibling(world, directory, os.path.join(directory, "REPORT16.TXT"), env)
    check(len(lines) == 4 and lines[0] == f"nCmdShow={SW_SHOWMAXIMIZED}"
          and lines[3] == "arguments=", f"Artlist.exe reported {lines}")
    current, module = lines[1], lines[2]
    check(module.upper().endswith("\\ARTLIST.EXE"), f"Artlist.exe is named {module}")
    check(current.upper() == module.upper().rsplit("\\", 1)[0],
          f"Artlist.exe ran in {current}, not in its directory ({module})")


def windows_sibling_16_bit_cyrillic(world):
    """The same from a program directory with Cyrillic letters, under C.UTF-8, as many users run:
    Wine gives the program code page 1252 there, in which the directory's name is "?????" and
    the program is never found, unless it is started with code page 1251."""
    windows_sibling_16_bit(world, "Проба", LC_ALL="C.UTF-8", LANG="C.UTF-8")


def sibling_maximised(world, compiler, magic):
    directory = os.path.realpath(world.program_dir())
    artlist = os.path.join(directory, "Artlist.exe")
    build_probe(artlist, compiler)
    check(pe_magic(artlist) == magic, f"{compiler} built a PE of magic {pe_magic(artlist):#x}")
    report = os.path.join(world.root, "report.txt")
    env = wine_environment(world)
    env["SHOW_STATE_REPORT"] = dos_name(report)
    lines = run_sibling(world, directory, report, env)
    check(lines == [f"nCmdShow={SW_SHOWMAXIMIZED}", f"wShowWindow={SW_SHOWMAXIMIZED}",
                    dos_name(directory), dos_name(artlist), "arguments="],
          f"Artlist.exe reported {lines}")


def run_sibling(world, directory, report, env):
    """Chooses Artlist.exe from the menu and waits for the report it writes: its lines."""
    signal.alarm(PREFIX_TIMEOUT + 60)  # beyond the harness's usual guard, for the new prefix
    try:
        program = world.start(["dbus-run-session", "--", os.path.join(directory, "lorvane")],
                              env=env)
        window = world.wait_for_main_window(program)
        chosen = time.monotonic()
        choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS)
        # A start the host refuses shows the box at once and says why on standard error; one
        # that Wine's 16-bit loader cannot find or load it tells there.
        check(wait_until(lambda: os.path.exists(report) or world.titled("Error")
                         or "winevdm: " in program.log(), timeout=PREFIX_TIMEOUT),
              f"Artlist.exe did not report within {PREFIX_TIMEOUT} s")
        check("winevdm: " not in program.log(), f"Wine did not run it:\n{program.log()}")
        check(world.titled("Error") == [],
              f"an error box came up for Artlist.exe:\n{program.log()}")
        print(f"Artlist.exe reported {time.monotonic() - chosen:.1f} s after the menu command")
        with open(report, encoding="utf-8") as f:
            lines = f.read().splitlines()
        print("Artlist.exe reported:", *lines, sep="\n  ")
        world.screenshot()
        check(world.titled("Error") == [], "an error box came up for a program that started")
        check(window.viewable() and program.running(), "the main window did not stay")
        world.close_and_expect_exit(program, window)
        return lines
    finally:
        end_wine(env)


# --- what the host can run: a table of executables against Wine stand-ins ---------------------

REFERENCE_ROWS = {'"Стили"': 0, '"Темпы"': 1, '"Языки"': 2, '"Вокалы"': 3}


def mz_header(new_header_offset=0x40, size=0x40):
    head = bytearray(max(size, 0x40))
    head[0:2] = b"MZ"
    head[0x3c:0x40] = new_header_offset.to_bytes(4, "little")
    return bytes(head[:size])


def ne_program():
    ne = bytearray(0x40)
    ne[0:2] = b"NE"
    ne[0x36] = 2  # for Windows
    return mz_header() + bytes(ne)


# Each sibling of the menu holds one kind of file: how it is made, and whether a Wine with its
# 32-bit loader, one without it (Debian's wine64 alone) and no Wine at all start it.
FORMATS = [
    ("Работа", "Список  по исполнителям", WORK_ROWS, "Artlist.exe", "64-bit PE (mingw-w64)",
     {"full": True, "wine64": True, "none": False}),
    ("Работа", "Фильтрация", WORK_ROWS, "Sieve.exe", "32-bit PE (mingw-w64)",
     {"full": True, "wine64": False, "none": False}),
    ("Работа", "Выходные формы (принтер,экран)", WORK_ROWS, "Printout.exe", "16-bit NE (nasm)",
     {"full": True, "wine64": False, "none": False}),
    ("Справочники", '"Стили"', REFERENCE_ROWS, "RefGenre.exe", "DOS MZ program",
     {"full": False, "wine64": False, "none": False}),
    ("Справочники", '"Темпы"', REFERENCE_ROWS, "RefPace.exe", "truncated MZ header",
     {"full": False, "wine64": False, "none": False}),
    ("Справочники", '"Языки"', REFERENCE_ROWS, "RefTongue.exe", "no executable at all",
     {"full": False, "wine64": False, "none": False}),
]

# What the line on standard error says about each refused file (None: no line).
SAYS = {
    "Artlist.exe": "is a 64-bit Windows program, and no wine command is on PATH",
    "Sieve.exe": "is a 32-bit Windows program, and",
    "Printout.exe": "is a 16-bit Windows program, and",
    "RefGenre.exe": "is no Windows program (an MZ header with no NE or PE header",
    "RefPace.exe": "is no Windows program (an MZ header with no NE or PE header",
    "RefTongue.exe": None,
}
MISSING_32 = ("runs only 64-bit programs: its 32-bit loader is missing (on Debian: dpkg "
              "--add-architecture i386, then the package wine32:i386)")

STAND_IN = """#!/bin/sh
printf '%s\\n' "$@" > "$0.$$.tmp"
/bin/mv "$0.$$.tmp" "$0.$$.ran"
"""


def elf_header(elf_class, machine):
    head = bytearray(64)
    head[0:4] = b"\x7fELF"
    head[4], head[5], head[6] = elf_class, 1, 1
    head[16:18] = (2).to_bytes(2, "little")
    head[18:20] = machine.to_bytes(2, "little")
    return bytes(head)


def make_stand_in(root, host):
    """A Wine in Debian's layout: bin/wine, a script that records how it was started, and the
    loaders in lib/wine that say what it can run (wine32:i386's lib/wine/wine only when full)."""
    os.makedirs(os.path.join(root, "bin"))
    if host == "none":
        return
    os.makedirs(os.path.join(root, "lib", "wine"))
    files = {"bin/wine": STAND_IN.encode(), "lib/wine/wine64": elf_header(2, 62)}
    if host == "full":
        files["lib/wine/wine"] = elf_header(1, 3)
    for name, data in files.items():
        path = os.path.join(root, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o755)


def stand_in_runs(root):
    bin_dir = os.path.join(root, "bin")
    runs = []
    for name in sorted(os.listdir(bin_dir)):
        if name.endswith(".ran"):
            with open(os.path.join(bin_dir, name), encoding="utf-8") as f:
                runs.append(f.read().splitlines())
    return runs


class Alerts(threading.Thread):
    """Hears what the program plays: SDL's disk driver writes its output, in real time, into a
    FIFO that this thread reads. SDL opens the file anew (truncating a plain file) each time the
    program opens its device, so a FIFO, read each time it is opened, loses nothing."""

    def __init__(self, path):
        super().__init__(daemon=True)
        os.mkfifo(path)
        self.path = path
        self.lock = threading.Lock()
        self.sounds = 0  # each time the output turns from silence to sound
        self.last_sound = 0.0
        self.start()

    def run(self):
        while True:
            with open(self.path, "rb") as f:
                silent = True
                while chunk := f.read(2048):
                    loud = any(chunk)  # 16-bit samples: silence is zero bytes
                    with self.lock:
                        if loud and silent:
                            self.sounds += 1
                        if loud:
                            self.last_sound = time.monotonic()
                    silent = not loud

    def heard(self):
        with self.lock:
            return self.sounds

    def quiet_for(self, seconds):
        with self.lock:
            return time.monotonic() - self.last_sound >= seconds


def formats(host):
    def test(world):
        """Every sibling chosen from the menu: those the host runs start through its Wine, with
        no box; every other one gives the start-failure box with code 11, and a refused Windows or
        MZ file one line on standard error."""
        signal.alarm(150)
        directory = os.path.realpath(world.program_dir())
        for _, _, _, name, kind, _ in FORMATS:
            path = os.path.join(directory, name)
            if kind.startswith("64-bit"):
                build_probe(path)
                check(pe_magic(path) == 0x20b, f"{name} is no PE32+")
            elif kind.startswith("32-bit"):
                build_probe(path, "i686-w64-mingw32-gcc")
                check(pe_magic(path) == 0x10b, f"{name} is no PE32")
            elif kind.startswith("16-bit"):
                build_probe16(path)
            else:
                data = {"DOS MZ program": mz_header(0, 0x200) + b"\xb4\x4c\xcd\x21",
                        "truncated MZ header": mz_header()[:0x30],
                        "no executable at all": FRESH_SETTINGS}[kind]
                with open(path, "wb") as f:
                    f.write(data)
        wine_root = os.path.join(world.root, "wine")
        make_stand_in(wine_root, host)
        address = start_session_bus(world)
        # The stand-in comes first on PATH, before the host's own Wine; without Wine, PATH holds
        # nothing else.
        search_path = os.path.join(wine_root, "bin")
        if host != "none":
            search_path += ":" + os.environ.get("PATH", "/usr/bin:/bin")
        alerts = Alerts(os.path.join(world.own, "sound.raw"))
        env = world.environment(DBUS_SESSION_BUS_ADDRESS=address,
                                QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", PATH=search_path,
                                SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=alerts.path)
        program = world.start(os.path.join(directory, "lorvane"), env=env)
        window = world.wait_for_main_window(program)
        seen = []
        for top, row, rows, name, kind, started in FORMATS:
            path = os.path.join(directory, name)
            # The last case's alert is over before this one's is listened for.
            check(wait_until(lambda: alerts.quiet_for(0.2), timeout=5),
                  "the sound output never fell silent")
            heard = alerts.heard()
            choose(world, window, top, row, rows)
            if started[host]:
                check(wait_until(lambda: stand_in_runs(wine_root), timeout=5),
                      f"{name} ({kind}) did not start")
                runs = stand_in_runs(wine_root)
                check(runs == [["start", "/max", "/unix", path]], f"{name} ran as {runs}")
                for ran in os.listdir(os.path.join(wine_root, "bin")):
                    if ran.endswith(".ran"):
                        os.remove(os.path.join(wine_root, "bin", ran))
                time.sleep(0.3)
                check(world.titled(START_FAILURE_CAPTION) == [],
                      f"an error box came up for {name} ({kind}), which started")
                seen.append(f"{name} ({kind}): started")
                continue
            box = world.wait_for_window(START_FAILURE_CAPTION, program=program)
            expected = ("ОШИБКА ЗАПУСКА : Z:" + path.replace("/", "\\") + "  (КодОшибки=11)")
            texts = wait_until(lambda: alert_texts(world, address, START_FAILURE_CAPTION))
            check(texts == [expected], f"for {name} ({kind}) the box reads {texts}")
            world.screenshot(name)
            check(wait_until(lambda: alerts.heard() > heard, timeout=5),
                  f"no alert sounded for {name} ({kind})")
            box.close_politely()
            world.wait_gone(box)
            check(stand_in_runs(wine_root) == [], f"{name} ({kind}) was handed to Wine")
            seen.append(f"{name} ({kind}): code 11")
        print(f"under the stand-in Wine '{host}':", *seen, sep="\n  ")
        check(window.viewable() and program.running(), "the main window did not stay")
        world.close_and_expect_exit(program, window)
        lines = [line for line in program.log().splitlines() if line.startswith("lorvane: ")]
        expected_lines = []
        for _, _, _, name, _, started in FORMATS:
            if started[host] or SAYS[name] is None:
                continue
            if host == "none" or not name.startswith(("Sieve", "Printout")):
                expected_lines.append((name, SAYS[name]))
            else:
                expected_lines.append((name, SAYS[name] + " the Wine on PATH ("
                                       + os.path.join(wine_root, "bin", "wine") + ") "
                                       + MISSING_32))
        print("standard error:", *lines, sep="\n  ")
        check(len(lines) == len(expected_lines), f"standard error has {lines}")
        for line, (name, says) in zip(lines, expected_lines):
            check(line.startswith(f"lorvane: {os.path.join(directory, name)} ") and says in line,
                  f"for {name} standard error says {line!r}, not {says!r}")

    return test


# --- why, for a desktop user -------------------------------------------------------------------

def refusal_notified(world):
    """A program started from a desktop menu has no terminal: a start refused for want of
    wine32 (a 16-bit program under a Wine stand-in without its 32-bit loader) gives the box with
    code 11 and a desktop notification, through the session's notification service, with the
    reason and the package to install. A second refusal after the service has gone gives the box
    and nothing else."""
    signal.alarm(120)
    directory = os.path.realpath(world.program_dir())
    build_probe16(os.path.join(directory, "Artlist.exe"))
    wine_root = os.path.join(world.root, "wine")
    make_stand_in(wine_root, "wine64")
    address = start_session_bus(world)
    record = os.path.join(world.own, "notifications.jsonl")
    service = world.start([LORVANE_PYTHON, os.path.join(HERE, "NotificationService.py"), address,
                           record])
    check(wait_until(lambda: os.path.exists(record)), "the notification service did not start")
    env = world.environment(DBUS_SESSION_BUS_ADDRESS=address,
                            PATH=os.path.join(wine_root, "bin") + ":" + os.environ["PATH"])
    program = world.start(os.path.join(directory, "lorvane"), env=env)
    window = world.wait_for_main_window(program)
    for round in ("with the service", "without it"):
        choose(world, window, "Работа", "Список  по исполнителям", WORK_ROWS)
        box = world.wait_for_window(START_FAILURE_CAPTION, program=program)
        box.close_politely()
        world.wait_gone(box)
        if round == "with the service":
            check(wait_until(lambda: os.path.getsize(record) > 0), "no notification came")
            service.process.kill()
            service.process.wait()
    check(window.viewable() and program.running(), "the main window did not stay")
    world.close_and_expect_exit(program, window)
    with open(record, encoding="utf-8") as f:
        sent = [json.loads(line) for line in f]
    print("notifications:", *sent, sep="\n  ")
    check(len(sent) == 1, f"{len(sent)} notifications for one refusal with the service")
    body = sent[0]["body"]
    check(sent[0]["app"] == "Lorvane" and "11" in sent[0]["summary"],
          f"the notification is {sent[0]}")
    check(body.startswith(os.path.join(directory, "Artlist.exe") + " is a 16-bit Windows program")
          and "wine32:i386" in body, f"the notification says {body!r}")
    lines = [line for line in program.log().splitlines() if line.startswith("lorvane: ")]
    check(len(lines) == 2 and lines[0] == "lorvane: " + body, f"standard error has {lines}")


# --- what Wine cannot load, against the real Wine -----------------------------------------------

def patched(data, offset, value, size):
    data = bytearray(data)
    data[offset:offset + size] = value.to_bytes(size, "little")
    return bytes(data)


def new_header(data):
    return int.from_bytes(data[0x3c:0x40], "little")


def unloadable_files(world):
    """Windows files that pass a look at their first bytes but that Wine cannot load: the file
    names of the menu's siblings, what each is, its bytes, and a word of the reason given."""
    ne = os.path.join(world.root, "probe16.exe")
    build_probe16(ne)
    with open(ne, "rb") as f:
        program16 = f.read()
    at = new_header(program16)
    dll = os.path.join(world.root, "probe32.dll")
    done = subprocess.run(["i686-w64-mingw32-gcc", "-shared", "-O2", "-o", dll,
                           os.path.join(HERE, "ShowStateProbe.c")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    check(done.returncode == 0, "the DLL did not build:\n" + done.stdout.decode())
    with open(dll, "rb") as f:
        library32 = f.read()
    arm = os.path.join(world.root, "probe64.exe")
    build_probe(arm)
    with open(arm, "rb") as f:
        program64 = f.read()
    return [
        ("Artlist.exe", "an MZ header, NE and zeros", ne_program(), "entry point"),
        ("Sieve.exe", "an NE program for OS/2", patched(program16, at + 0x36, 1, 1),
         "another system"),
        ("Printout.exe", "an NE program cut to 256 bytes", program16[:256], "past the end"),
        ("RefGenre.exe", "an NE library", patched(program16, at + 0x0c, 0x8302, 2), "library"),
        ("RefPace.exe", "a 32-bit DLL", library32, "library"),
        ("RefTongue.exe", "a 64-bit program for ARM64",
         patched(program64, new_header(program64) + 4, 0xaa64, 2), "machine"),
    ]


UNLOADABLE_ROWS = [("Работа", "Список  по исполнителям", WORK_ROWS),
                   ("Работа", "Фильтрация", WORK_ROWS),
                   ("Работа", "Выходные формы (принтер,экран)", WORK_ROWS),
                   ("Справочники", '"Стили"', REFERENCE_ROWS),
                   ("Справочники", '"Темпы"', REFERENCE_ROWS),
                   ("Справочники", '"Языки"', REFERENCE_ROWS)]


def windows_files_wine_cannot_load(world):
    """Each file that Wine cannot load, chosen from the menu with the real Wine on PATH: the
    alert, the box with code 11, one line on standard error with the reason, and nothing of
    Wine's: no window but the program's, and Wine never started (its prefix never made)."""
    signal.alarm(150)
    directory = os.path.realpath(world.program_dir())
    files = unloadable_files(world)
    for name, _, data, _ in files:
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
    address = start_session_bus(world)
    alerts = Alerts(os.path.join(world.own, "sound.raw"))
    env = wine_environment(world)
    env.update(DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=alerts.path)
    try:
        program = world.start(os.path.join(directory, "lorvane"), env=env)
        window = world.wait_for_main_window(program)
        for (top, row, rows), (name, kind, _, _) in zip(UNLOADABLE_ROWS, files):
            check(wait_until(lambda: alerts.quiet_for(0.2), timeout=5),
                  "the sound output never fell silent")
            heard = alerts.heard()
            choose(world, window, top, row, rows)
            box = world.wait_for_window(START_FAILURE_CAPTION, program=program)
            expected = ("ОШИБКА ЗАПУСКА : " + dos_name(os.path.join(directory, name))
                        + "  (КодОшибки=11)")
            texts = wait_until(lambda: alert_texts(world, address, START_FAILURE_CAPTION))
            check(texts == [expected], f"for {name} ({kind}) the box reads {texts}")
            check(wait_until(lambda: alerts.heard() > heard, timeout=5),
                  f"no alert sounded for {name} ({kind})")
            others = [w for w in world.windows() if w.id not in (window.id, box.id)]
            check(others == [], f"beside the box for {name} ({kind}) there are {others}")
            world.screenshot(name)
            box.close_politely()
            world.wait_gone(box)
        time.sleep(0.5)
        others = [w for w in world.windows() if w.id != window.id]
        check(others == [], f"after the last box there are {others}")
        check(not os.path.exists(env["WINEPREFIX"]), "Wine was started: its prefix was made")
        world.close_and_expect_exit(program, window)
    finally:
        end_wine(env)
    lines = [line for line in program.log().splitlines() if line.startswith("lorvane: ")]
    print("standard error:", *lines, sep="\n  ")
    check(len(lines) == len(files), f"standard error has {lines}")
    for line, (name, kind, _, says) in zip(lines, files):
        check(line.startswith(f"lorvane: {os.path.join(directory, name)} is no program that "
                              "Wine can load: ") and says in line,
              f"for {name} ({kind}) standard error says {line!r}")


TESTS = {
    "WindowsSiblingMaximised": windows_sibling_maximised,
    "WindowsSibling32Bit": windows_sibling_32_bit,
    "WindowsSibling16Bit": windows_sibling_16_bit,
    "WindowsSibling16BitCyrillic": windows_sibling_16_bit_cyrillic,
    "WindowsFilesWineCannotLoad": windows_files_wine_cannot_load,
    "RefusalNotifiedToTheDesktop": refusal_notified,
    "WindowsFormatsUnderFullWine": formats("full"),
    "WindowsFormatsUnderWine64Only": formats("wine64"),
    "WindowsFormatsWithoutWine": formats("none"),
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
