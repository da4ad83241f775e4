#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Where the program's start-up goes beyond the text floor's: instructions to the first frame
(callgrind), by shared object, and resident memory at the first frame (/proc/PID/smaps), by
mapping, for a later start on offscreen. Printed as Markdown.

Usage: bench/profile.py [--build build/bench] [--program PROGRAM] [--top 12] [--readme]

--program   another build of the program (an older commit), against this build's floor
--readme    also write the output into bench/README.md, between its two markers
"""
import argparse, contextlib, io, os, re, shutil, signal, subprocess, sys, tempfile, time
from collections import Counter

from page import write_section

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARK_BEGIN = "<!-- bench/profile.py output: begin -->"
MARK_END = "<!-- bench/profile.py output: end -->"


def callgrind(argv, cwd, env, shim):
    """Instructions executed to the first frame, by object (all threads)."""
    # callgrind writes beside the name it is given one more file a thread where it is asked to:
    # a directory of our own holds them all.
    with tempfile.TemporaryDirectory(prefix="lorvane-callgrind-") as where:
        subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=no",
                        "--compress-strings=no", "--compress-pos=no",
                        f"--callgrind-out-file={os.path.join(where, 'callgrind.out')}", *argv],
                       cwd=cwd, env=dict(env, LD_PRELOAD=shim, LORVANE_FIRST_FLUSH_EXIT="1"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        by_object = Counter()
        obj = "?"
        for name in os.listdir(where):
            calls = False
            with open(os.path.join(where, name), errors="replace") as f:
                for line in f:
                    if line.startswith("ob="):
                        obj = os.path.basename(line[3:].strip())
                    elif line.startswith("calls="):
                        calls = True  # the next cost line is a call's inclusive cost: skipped
                    elif line[:1].isdigit():
                        if calls:
                            calls = False
                            continue
                        parts = line.split()
                        if len(parts) >= 2:
                            by_object[obj] += int(parts[1])
    return by_object


def smaps(argv, cwd, env, shim):
    """Resident kilobytes at the first frame, by mapping (file, or [heap] and anonymous)."""
    r, w = os.pipe()
    child = subprocess.Popen(argv, cwd=cwd, env=dict(env, LD_PRELOAD=shim,
                                                     LORVANE_FIRST_FLUSH_FD=str(w)),
                             pass_fds=[w], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    os.read(r, 64)
    os.kill(child.pid, signal.SIGSTOP)
    by = Counter()
    name = None
    with open(f"/proc/{child.pid}/smaps") as f:
        for line in f:
            m = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
            if m:
                name = os.path.basename(m.group(1)) or "[anonymous]"
            elif line.startswith("Rss:"):
                by[name] += int(line.split()[1])
    child.kill()
    child.wait()
    os.close(r)
    return by


def table(title, program, floor, top, scale, fmt):
    total_p, total_f = sum(program.values()), sum(floor.values())
    print(f"| {title} | program | text floor | difference |")
    print("|---|---|---|---|")
    print(f"| total | {fmt(total_p / scale)} | {fmt(total_f / scale)} | "
          f"{fmt((total_p - total_f) / scale)} ({total_p / total_f:.2f}x) |")
    diff = Counter({k: program.get(k, 0) - floor.get(k, 0) for k in set(program) | set(floor)})
    for k, d in sorted(diff.items(), key=lambda kv: -abs(kv[1]))[:top]:
        print(f"| {k} | {fmt(program.get(k, 0) / scale)} | {fmt(floor.get(k, 0) / scale)} | "
              f"{fmt(d / scale)} |")
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "bench"))
    parser.add_argument("--program")
    parser.add_argument("--top", type=int, default=12)
    parser.add_argument("--readme", action="store_true")
    args = parser.parse_args()
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        profile(args)
    sys.stdout.write(printed.getvalue())
    if args.readme:
        write_section(MARK_BEGIN, MARK_END, printed.getvalue())


def profile(args):
    build = os.path.abspath(args.build)
    program = os.path.abspath(args.program or os.path.join(build, "program", "lorvane"))
    floor = os.path.join(build, "bench", "floor", "lorvane_bare_window")
    shim = os.path.join(build, "bench", "floor", "liblorvane_first_flush.so")
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
               SDL_AUDIODRIVER="dummy", DBUS_SESSION_BUS_ADDRESS="disabled:")
    d = tempfile.mkdtemp(prefix="lorvane-profile-")
    shutil.copy(program, d)
    here = [os.path.join(d, "lorvane")]
    try:
        smaps(here, d, env, shim)  # the first start writes the settings file
        time.sleep(2.5)
        commit = subprocess.run(["git", "-C", TOP, "log", "-1", "--format=%h"],
                                capture_output=True, text=True).stdout.strip()
        print(f"Printed by `bench/profile.py` at {commit}: a later start, offscreen, to the first "
              f"frame; load average (1 min) {os.getloadavg()[0]:.1f}.\n")
        table("instructions (callgrind), by object", callgrind(here, d, env, shim),
              callgrind([floor, "--text"], runtime, env, shim), args.top, 1e6,
              lambda v: f"{v:,.1f} M")
        table("resident memory (smaps), by mapping", smaps(here, d, env, shim),
              smaps([floor, "--text"], runtime, env, shim), args.top, 1024,
              lambda v: f"{v:,.2f} MB")
    finally:
        shutil.rmtree(d, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
