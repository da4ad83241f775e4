# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""The program directory where the suite's users keep it: on a Windows partition through ntfs-3g,
and on a USB stick's exFAT through exfat-fuse, both FUSE file systems. Each test makes a file
system on an image file of its own, mounts it, and runs the start-up and settings cases of the
whole-program tests there, and a start beside another program that rewrites the settings file in
place.

Usage: /usr/bin/python3 FuseTest.py <lorvane binary> <screenshot directory> <test name>

Mounting needs root and /dev/fuse; without them a test is skipped. The mount is made in a mount
namespace of the test's own, and the file system's daemon dies with the test: whatever ends the
test, the kernel takes the mount away with the last process that sees it, and the loop device
that exfat-fuse needs is let go when the daemon closes it.
"""

import contextlib
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from EditorTest import settings_editor
from Harness import (APPLICATION_TITLE, DATA_DIRECTORIES, FRESH_SETTINGS, STEP_TIMEOUT, TestSkipped,
                     check, describe_difference, die_with_parent, mount_namespace_of_its_own, read,
                     run_tests, snapshot, start_and_show, wait_until)
from StartTest import first_start, settings_kept
from SourceFacts import SETTINGS_FILE

# Room for the program (a sanitizer build is some 60 MB) and its files; the image is sparse.
IMAGE_BYTES = 512 << 20


class Layout:
    """A FUSE file system made on an image file: how it is made, and how its daemon is run in
    the foreground, as the test's child."""

    def __init__(self, name, package, make, mount, block_device):
        self.name = name
        self.package = package
        self.make = make
        self.mount = mount
        # exfat-fuse run by root mounts as fuseblk, which wants a block device, not a file.
        self.block_device = block_device


NTFS = Layout("ntfs-3g", "ntfs-3g", lambda image: ["mkntfs", "--fast", "--force", "--quiet", image],
              lambda device, at: ["ntfs-3g", "-o", "no_detach", device, at], block_device=False)
EXFAT = Layout("exfat-fuse", "exfat-fuse and exfatprogs", lambda image: ["mkfs.exfat", image],
               lambda device, at: ["mount.exfat-fuse", "-d", device, at], block_device=True)


def _run(command, **kwargs):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=STEP_TIMEOUT, **kwargs)


def private_mounts():
    """From here on the mounts that this process and its children make are seen by them alone."""
    if os.geteuid() != 0:
        raise TestSkipped("mounting a file system needs root")
    if not os.path.exists("/dev/fuse"):
        raise TestSkipped("no /dev/fuse")
    mount_namespace_of_its_own()


@contextlib.contextmanager
def mounted(world, layout):
    """The layout's file system on a fresh image file, mounted for the duration."""
    for tool in (layout.make("x")[0], layout.mount("x", "y")[0]):
        check(shutil.which(tool), f"no {tool}: install {layout.package} (scripts/deps.sh)")
    private_mounts()
    image = os.path.join(world.own, "volume.img")
    with open(image, "wb") as f:
        f.truncate(IMAGE_BYTES)
    made = _run(layout.make(image))
    check(made.returncode == 0, f"{layout.make(image)} failed:\n{made.stdout}")
    at = os.path.join(world.root, "volume")
    os.mkdir(at)
    device = image
    if layout.block_device:
        attached = _run(["losetup", "--find", "--show", image])
        if attached.returncode != 0:
            raise TestSkipped(f"no loop device: {attached.stdout.strip()}")
        device = attached.stdout.strip()
    log = open(os.path.join(world.own, "fuse.log"), "wb")
    daemon = subprocess.Popen(layout.mount(device, at), stdin=subprocess.DEVNULL, stdout=log,
                              stderr=subprocess.STDOUT, start_new_session=True,
                              preexec_fn=die_with_parent)
    log.close()
    try:
        up = wait_until(lambda: os.path.ismount(at) or daemon.poll() is not None)
        if layout.block_device:
            # Let go now: the kernel frees the device once the daemon, its last user, closes it.
            _run(["losetup", "--detach", device])
        check(up and os.path.ismount(at),
              f"{layout.name} did not mount {image}:\n" + open(log.name, errors="replace").read())
        world.program_parent = at
        yield at
    finally:
        world.program_parent = world.root
        # A program still running from the volume would keep it busy.
        world.end_programs()
        if os.path.ismount(at) and _run(["umount", at]).returncode != 0:
            _run(["umount", "--lazy", at])
        try:
            daemon.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()
        with contextlib.suppress(OSError):
            os.remove(image)


def leases_granted(directory):
    """Whether the kernel grants a read lease on a file of this file system, as the program asks
    for one on the settings file it reads."""
    probe = os.path.join(directory, "lease-probe")
    with open(probe, "wb"):
        pass
    fd = os.open(probe, os.O_RDONLY)
    try:
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_RDLCK)
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)
        return True
    except OSError:
        return False
    finally:
        os.close(fd)
        os.remove(probe)


# --- the cases ---------------------------------------------------------------------------------


def later_start(world):
    """A start after the first, with the settings file and the data directories there, finds
    everything as it should be and changes nothing, not even a file's time."""
    directory = world.program_dir()
    program, window = start_and_show(world, directory)
    world.close_and_expect_exit(program, window)
    # Written long ago, so that a rewrite shows on a file system whose clock ticks in seconds.
    long_ago = time.mktime((2020, 1, 1, 12, 0, 0, 0, 0, -1))
    os.utime(os.path.join(directory, SETTINGS_FILE), (long_ago, long_ago))
    before = snapshot(directory)
    program, window = start_and_show(world, directory)
    world.screenshot()
    check(read(os.path.join(directory, SETTINGS_FILE)) == FRESH_SETTINGS,
          f"{SETTINGS_FILE} became {read(os.path.join(directory, SETTINGS_FILE))!r}")
    check(snapshot(directory) == before, "the later start changed the program directory:\n"
          + describe_difference(before, snapshot(directory)))
    world.close_and_expect_exit(program, window)
    check(sorted(os.listdir(directory)) == sorted(["lorvane", SETTINGS_FILE, *DATA_DIRECTORIES]),
          f"the program directory holds {sorted(os.listdir(directory))}")


ENTRY = b"[DIR]\r\nFullNameMPlayer="
STARTS = 6


def missing_keys(content):
    """The keys of the writer's own that the file lacks."""
    return [f"Key{k:03d}" for k in range(1, 301)
            if f"\r\nKey{k:03d}=value {k}\r\n".encode() not in content]


class InPlaceWriter:
    """The suite's other program as it rewrites the settings file in place, in a loop."""

    def __init__(self, world, settings):
        self.world = world
        self.settings = settings
        self.process = None
        self.rewrites = 0
        self.lost = 0

    def start(self):
        command = [os.environ["LORVANE_IN_PLACE_WRITER"], self.settings]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, start_new_session=True,
                                        preexec_fn=die_with_parent)
        if self not in self.world.programs:
            self.world.programs.append(self)  # ended with the world's programs, whatever happens
        # Under way once it has written its keys and rewritten them at least twice.
        check(wait_until(lambda: self.ticks() >= 2), "the writer did not get under way")

    def ticks(self):
        with contextlib.suppress(OSError):
            found = re.search(rb"\r\nTick=(\d+)\r\n", read(self.settings))
            return int(found[1]) if found else -1
        return -1

    def log(self):
        return ""

    def stop(self):
        """Lets the rewrite under way end, then stops the writer."""
        self.process.send_signal(signal.SIGTERM)
        said, _ = self.process.communicate(timeout=STEP_TIMEOUT)
        check(self.process.returncode == 0, "the writer failed")
        # "N rewrites, M lost": a rewrite is lost when the file was replaced under it.
        found = re.fullmatch(rb"(\d+) rewrites, (\d+) lost\n", said)
        check(found, f"the writer said {said!r}")
        self.rewrites += int(found[1])
        self.lost += int(found[2])


def beside_an_in_place_writer(world):
    """The program starts while another program rewrites the settings file in place (truncates
    it, then writes it in two pieces a millisecond apart): the other program's 300 keys are never
    lost, and the program's entry ends up in the file. Where the kernel grants leases on the file
    system, the entry is written while the other program goes on writing; where it grants none,
    the program reads only a file that has rested, and the other program stops half a second
    after the start and rests."""
    directory = world.program_dir()
    settings = os.path.join(directory, SETTINGS_FILE)
    leased = leases_granted(directory)
    print(f"leases {'granted' if leased else 'not granted'} on this file system")
    writer = InPlaceWriter(world, settings)
    for start in range(STARTS):
        if start > 0:
            # The entry taken out again while nobody writes, so that every start writes it.
            content = read(settings)
            at = content.index(ENTRY)
            end = content.index(b"\r\n", at + len(ENTRY)) + 2
            with open(settings, "r+b") as f:
                f.write(content[:at] + content[end:])
                f.truncate()
        writer.start()
        program = world.start(os.path.join(directory, "lorvane"), session_bus=True)
        if not leased:
            time.sleep(0.5)
            writer.stop()
        window = world.wait_for_main_window(program)
        written = wait_until(lambda: ENTRY + b"MPlayer.exe\r\n" in read(settings), timeout=6)
        if leased:
            writer.stop()
        content = read(settings)
        check(missing_keys(content) == [],
              f"start {start} lost the writer's keys {missing_keys(content)}:\n{content!r}")
        check(written, f"start {start} did not write the entry:\n{content!r}")
        check(ENTRY + b"MPlayer.exe\r\n" in content,
              f"the writer lost the entry of start {start}:\n{content!r}")
        boxes = [w for w in world.titled(APPLICATION_TITLE) if w.is_dialog()]
        check(boxes == [], f"start {start} showed a box")
        world.close_and_expect_exit(program, window)
    world.screenshot()
    # Nothing of the writes is left beside the file: no temporary, and none of the hidden names
    # that a FUSE library gives a file removed while it is open.
    left = sorted(os.listdir(directory))
    check(left == sorted(["lorvane", SETTINGS_FILE, *DATA_DIRECTORIES]),
          f"the program directory holds {left}")
    print(f"{STARTS} starts beside {writer.rewrites} rewrites of the writer, {writer.lost} of "
          f"them lost")


def on(layout, case):
    def test(world):
        with mounted(world, layout):
            case(world)

    return test


TESTS = {
    "NtfsFirstStart": on(NTFS, first_start),
    "NtfsLaterStart": on(NTFS, later_start),
    "NtfsSettingsKept": on(NTFS, settings_kept),
    "NtfsSettingsEditor": on(NTFS, settings_editor),
    "NtfsBesideAnInPlaceWriter": on(NTFS, beside_an_in_place_writer),
    "ExfatFirstStart": on(EXFAT, first_start),
    "ExfatLaterStart": on(EXFAT, later_start),
    "ExfatSettingsKept": on(EXFAT, settings_kept),
    "ExfatSettingsEditor": on(EXFAT, settings_editor),
    "ExfatBesideAnInPlaceWriter": on(EXFAT, beside_an_in_place_writer),
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
