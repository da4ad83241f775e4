# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Whether the figures of one run of bench/run.py can stand: the machine's load while it ran, and
for each figure with a goal, where its 95 % interval lies against the goal and how wide it is.

A run stands only when, at every look (its start, each part's end, its end), the load average of
the last minute and the processes running beside the bench are both at most a quarter of the
cores: a start measured beside as many busy cores waits for a core of its own, and the ratios
then follow the other work (1.24x and 1.34x for first starts that were 1.10x to 1.15x on a quiet
machine).

A goal is met when the whole interval lies within it and not met when the whole interval lies
beyond it, however wide the interval is: the run tells which. An interval that holds the goal
says that the run cannot tell, and the figure is "at the goal", never met or not met by the side
its median happens to fall on. Such a figure of time or memory stands only when its interval's
ends, taken as totals (a ratio as it is, a difference added to what it is taken against), are
within SPREAD of each other: a wider one says nothing of the figure near its goal, and a second
run is as likely to find it met as not. Counts (system calls, wakeups) are judged by the goal
alone.
"""
import math
from collections import namedtuple

LOAD_PER_CORE = 0.25
SPREAD = 1.5

Load = namedtuple("Load", "when one five others")


def runnable_processes(stat_text):
    """The processes running or ready to run, from the text of /proc/stat."""
    for line in stat_text.splitlines():
        if line.startswith("procs_running "):
            return int(line.split()[1])
    raise ValueError("no procs_running in /proc/stat")


def look(when):
    """The load now; the reader itself is one of the running processes and is not counted."""
    with open("/proc/loadavg") as f:
        one, five = (float(x) for x in f.read().split()[:2])
    with open("/proc/stat") as f:
        running = runnable_processes(f.read())
    return Load(when, one, five, max(0, running - 1))


def describe(load):
    return (f"{load.when}: load average {load.one:.1f} (1 min), {load.five:.1f} (5 min), "
            f"{load.others} other processes running")


def load_problems(loads, cores):
    """The looks at which the machine was too busy for the run to stand, described."""
    limit = LOAD_PER_CORE * cores
    return [f"{describe(s)}, above {limit:g}" for s in loads
            if s.one > limit or s.others > limit]


def spread(low, high, base=0.0):
    """How many times the interval's high end is its low end, both taken as totals."""
    low, high = low + base, high + base
    if high == low:
        return 1.0
    if low <= 0:
        return math.inf
    return high / low


def judge(median, low, high, goal, base=0.0, counted=False):
    """(state, stands) of a figure with an upper bound as its goal: state is "met", "NOT met" or
    "at the goal"; the last stands for a count, and for a time or memory within SPREAD."""
    if not low <= median <= high:
        raise ValueError(f"median {median} outside its interval [{low}, {high}]")
    if high <= goal:
        return "met", True
    if low > goal:
        return "NOT met", True
    return "at the goal", counted or spread(low, high, base) <= SPREAD
