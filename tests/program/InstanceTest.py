# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""One instance for each program directory: a second start beside a running first one ends at
once, whatever its environment, whoever planted what in /tmp, and whichever user starts first.

Usage: /usr/bin/python3 InstanceTest.py <lorvane binary> <screenshot directory> <test name>
"""

import glob
import os
import pwd
import random
import shutil
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree

from Xlib import X

from Harness import (APPLICATION_TITLE, STEP_TIMEOUT, TestSkipped, check, describe_difference,
                     run_tests, snapshot, start_and_show)


def second_start(world):
    """A second start while the first runs ends at once, silently, and touches nothing."""
    directory = world.program_dir()
    first, window = start_and_show(world, directory)
    before = snapshot(directory)
    windows_before = {w.id for w in world.windows()}
    started = time.monotonic()
    second = world.start(os.path.join(directory, "lorvane"), session_bus=True)
    # How soon it ends is the bench's to measure; on a loaded machine a start that quits at once
    # can still take seconds to get that far.
    code = second.wait(STEP_TIMEOUT)
    took = time.monotonic() - started
    check(code is not None, f"the second start still runs after {STEP_TIMEOUT:.0f} s")
    check(code == 0, f"the second start ended with code {code}\n{second.log()}")
    check(snapshot(directory) == before,
          "the second start changed the program directory:\n"
          + describe_difference(before, snapshot(directory)))
    check({w.id for w in world.windows()} == windows_before, "the second start showed a window")
    world.screenshot()
    check(first.running(), "the first instance ended")
    print(f"second start ended after {took:.3f} s")
    world.close_and_expect_exit(first, window)


def expect_refused_second_start(world, first, directory, command, env):
    """A start of the same program directory beside a running first one: code 0 at once, no
    window, nothing changed."""
    before = snapshot(directory)
    windows_before = {w.id for w in world.windows()}
    second = world.start(command, env=env)
    code = second.wait(STEP_TIMEOUT)
    check(code is not None,
          f"a second start ({' '.join(command)}) still runs after {STEP_TIMEOUT:.0f} s")
    check(code == 0, f"the second start ended with code {code}\n{second.log()}")
    check(snapshot(directory) == before,
          "the second start changed the program directory:\n"
          + describe_difference(before, snapshot(directory)))
    check({w.id for w in world.windows()} == windows_before, "the second start showed a window")
    check(first.running(), "the first instance ended")


def one_instance_whatever_the_environment(world):
    """Started again with another XDG_RUNTIME_DIR, and without one: each start ends at once."""
    directory = world.program_dir()
    first, window = start_and_show(world, directory)
    other_runtime = os.path.join(world.own, "runtime-other")
    os.mkdir(other_runtime, 0o700)
    without = world.environment()
    del without["XDG_RUNTIME_DIR"]
    for env in (world.environment(XDG_RUNTIME_DIR=other_runtime), without):
        expect_refused_second_start(world, first, directory, [os.path.join(directory, "lorvane")],
                                    env)
    world.close_and_expect_exit(first, window)


class OtherUser:
    """An unprivileged user of this machine, made up for one test: a uid that no account has,
    with a home and a runtime directory of its own.

    The machine's root directory may be closed to other users (on the test machines it is 0700),
    so the user keeps CAP_DAC_READ_SEARCH alone: it reads and lists as a user of an ordinary
    machine with world-readable system directories does, and writes only where the mode bits let
    it. Qt tests its plug-in directory with access(), which ignores that capability, so it is
    named; and the test's own X server lets any local user in.
    """

    def __init__(self, world):
        if os.geteuid() != 0:
            raise TestSkipped("another user can only be made by root")
        while True:
            self.uid = random.randrange(50000, 60000)
            try:
                pwd.getpwuid(self.uid)
                continue
            except KeyError:
                pass
            if not os.path.lexists(self.lock_directory()):
                break
        # The world is private to root; the other user must reach what is shared with it.
        os.chmod(world.root, 0o755)
        self.world = world
        self.home = os.path.join(world.root, f"home-{self.uid}")
        self.runtime = os.path.join(self.home, "runtime")
        os.makedirs(self.runtime)
        os.chmod(self.runtime, 0o700)
        for path in (self.home, self.runtime):
            os.chown(path, self.uid, self.uid)
        self.plugins = sorted(glob.glob("/usr/lib/*/qt6/plugins"))
        world.dpy.set_access_control(X.DisableAccess)
        world.dpy.sync()

    def lock_directory(self):
        """Where older builds kept the user's instance locks when no runtime directory was set."""
        return f"/tmp/lorvane-{self.uid}"

    def command(self, program):
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.uid}", "--clear-groups",
                "--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search", "--", program]

    def environment(self, runtime=True):
        env = self.world.environment(HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                                     QT_PLUGIN_PATH=":".join(self.plugins))
        if not runtime:
            del env["XDG_RUNTIME_DIR"]
        return env

    def own(self, top):
        for here, dirs, files in os.walk(top):
            for name in [here] + [os.path.join(here, n) for n in dirs + files]:
                os.chown(name, self.uid, self.uid)


def lock_not_planted_by_another_user(world):
    """Another user makes /tmp/lorvane-<uid> a link before the user's first start: the user's
    second start still ends at once."""
    user = OtherUser(world)
    planted = user.lock_directory()
    # Qt makes a runtime directory of its own when the environment names none; for a uid without
    # an account it is this one.
    qt_runtime = "/tmp/runtime-"
    qt_runtime_was_there = os.path.lexists(qt_runtime)
    os.symlink(world.own, planted)
    try:
        directory = world.program_dir()
        user.own(directory)
        program = os.path.join(directory, "lorvane")
        first = world.start(user.command(program), env=user.environment(runtime=False))
        window = world.wait_for_main_window(first)
        expect_refused_second_start(world, first, directory, user.command(program),
                                    user.environment(runtime=False))
        world.close_and_expect_exit(first, window)
    finally:
        os.remove(planted)
        if not qt_runtime_was_there and os.path.isdir(qt_runtime):
            shutil.rmtree(qt_runtime, ignore_errors=True)


def two_users_one_directory(world):
    """One program directory, two users: whoever starts second ends at once, either way round."""
    user = OtherUser(world)
    directory = world.program_dir()
    user.own(directory)
    program = os.path.join(directory, "lorvane")
    as_user = (user.command(program), user.environment())
    as_root = ([program], world.environment())
    for first_start, second_start in ((as_user, as_root), (as_root, as_user)):
        first = world.start(first_start[0], env=first_start[1])
        # Root is held to the mode bits of the user's settings file and so shows "Unable to write
        # to" first: the instance runs all the same.
        world.wait_for_window(APPLICATION_TITLE, program=first)
        expect_refused_second_start(world, first, directory, *second_start)
        for box in [w for w in world.titled(APPLICATION_TITLE) if w.is_dialog()]:
            box.close_politely()
            world.wait_gone(box)
        world.close_and_expect_exit(first, world.wait_for_main_window(first))


TESTS = {
    "SecondStart": second_start,
    "OneInstanceWhateverTheEnvironment": one_instance_whatever_the_environment,
    "LockNotPlantedByAnotherUser": lock_not_planted_by_another_user,
    "TwoUsersOneDirectory": two_users_one_directory,
}

if __name__ == "__main__":
    sys.exit(run_tests(TESTS, sys.argv))
