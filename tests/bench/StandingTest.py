# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""When a run of bench/run.py stands (bench/standing.py): figures judged by where their interval
lies against the goal and how wide it is, the machine's load against the cores, and the ratio
interval that the goals of the Google Benchmark rows are judged by.

Usage: /usr/bin/python3 StandingTest.py <source directory> <test name>
"""

import math
import os
import random
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(sys.argv[1], "bench"))

import standing  # noqa: E402
from run import ratio_ci  # noqa: E402
from standing import Load  # noqa: E402

# (what the case shows, (median, low, high), goal, base, counted) -> (state, stands)
FIGURES = [
    ("a ratio wholly within its goal", (1.03, 0.98, 1.08), 1.10, 0, False, ("met", True)),
    ("a ratio wholly beyond it", (1.35, 1.31, 1.38), 1.2, 0, False, ("NOT met", True)),
    ("an interval that ends on the goal meets it", (1.0, 0.95, 1.10), 1.10, 0, False,
     ("met", True)),
    ("one that starts on it holds it", (1.2, 1.10, 1.3), 1.10, 0, False, ("at the goal", True)),
    # The quiet run of 2026-12-21: a first start, neither met nor not met by its median.
    ("a narrow interval around the goal", (1.10, 1.01, 1.25), 1.10, 0, False,
     ("at the goal", True)),
    # A run beside other builds, 2027-01-04.
    ("a wide interval around the goal", (1.33, 1.01, 1.53), 1.10, 0, False,
     ("at the goal", False)),
    ("a wide interval beyond the goal", (8.94, 4.64, 11.70), 1.2, 0, False, ("NOT met", True)),
    ("a wide interval far within the goal", (3.52, 1.84, 3.63), 50, 0, False, ("met", True)),
    ("a difference around its goal, as totals over what it is taken against",
     (1.9, 1.2, 2.6), 2, 30, False, ("at the goal", True)),
    ("the same difference alone", (1.9, 1.2, 2.6), 2, 0, False, ("at the goal", False)),
    ("an interval around the goal that reaches zero", (0.5, 0.0, 1.0), 0.8, 0, False,
     ("at the goal", False)),
    ("a difference around its goal whose low end is below its base", (10.0, -60.0, 25.0), 20,
     50, False, ("at the goal", False)),
    ("a count of none against none", (0, 0, 0), 0, 0, True, ("met", True)),
    ("a count above its goal", (2, 2, 2), 1, 0, True, ("NOT met", True)),
    ("counts spread around the goal", (0.7, 0.0, 1.3), 0.99, 0, True, ("at the goal", True)),
]

# (what the case shows, looks, cores, names of the looks that are too busy)
LOADS = [
    ("a quiet run", [Load("start", 0.6, 0.5, 1), Load("end", 1.0, 0.7, 0)], 15, []),
    ("busy after one part", [Load("start", 0.6, 0.5, 0), Load("after growth", 4.0, 2.0, 1),
                             Load("end", 1.0, 1.5, 0)], 15, ["after growth"]),
    ("others running while the average is still low",
     [Load("start", 1.0, 1.0, 4)], 15, ["start"]),
    ("at the limit itself", [Load("start", 3.75, 3.0, 3)], 15, []),
    ("an earlier load that has passed", [Load("start", 0.5, 20.0, 0)], 15, []),
    ("fewer cores", [Load("start", 1.5, 1.0, 0)], 4, ["start"]),
    ("stress-ng on every core", [Load("after start-up", 16.2, 9.0, 15)], 15, ["after start-up"]),
]


def judge():
    problems = []
    for what, figure, goal, base, counted, expected in FIGURES:
        found = standing.judge(*figure, goal, base, counted)
        if found != expected:
            problems.append(f"{what}: {figure} against {goal} gives {found}, not {expected}")
    try:
        standing.judge(1.5, 1.0, 1.2, 2)
        problems.append("a median outside its interval is judged")
    except ValueError:
        pass
    return problems


def load():
    problems = []
    for what, looks, cores, expected in LOADS:
        found = standing.load_problems(looks, cores)
        names = [text.split(":")[0] for text in found]
        if names != expected:
            problems.append(f"{what}: {found}, expected the looks {expected}")
    stat = "cpu  1 2 3\nprocs_running 7\nprocs_blocked 0\n"
    if standing.runnable_processes(stat) != 7:
        problems.append(f"procs_running 7 read as {standing.runnable_processes(stat)}")
    try:
        standing.runnable_processes("cpu  1 2 3\n")
        problems.append("a /proc/stat without procs_running gives a count")
    except ValueError:
        pass
    return problems


def ratio_interval():
    """Over samples drawn alike, the 95 % interval of their ratio holds 1 about 95 times in a
    hundred: far fewer, and goals would be judged on noise; all, and it says nothing."""
    problems = []
    draw = random.Random(20270104)
    for n, m in ((21, 21), (5, 5), (5, 21)):
        held = 0
        for _ in range(400):
            a = [math.exp(draw.gauss(0, 0.3)) for _ in range(n)]
            b = [math.exp(draw.gauss(0, 0.3)) for _ in range(m)]
            median, low, high = ratio_ci(a, b)
            if not low <= median <= high:
                problems.append(f"{n} x {m}: median {median} outside [{low}, {high}]")
                break
            held += low <= 1 <= high
        if not 0.92 * 400 <= held <= 0.985 * 400:
            problems.append(f"{n} x {m} samples: the interval held 1 in {held} of 400")
    return problems


TESTS = {"Judge": judge, "Load": load, "RatioInterval": ratio_interval}


def main(argv):
    problems = TESTS[argv[2]]()
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
