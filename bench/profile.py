#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Where the program's start-up goes beyond the text floor's: instructions to the first frame
(callgrind), by shared object, and resident memory at the first frame (/proc/PID/smaps), by
mapping, for a later start on offscreen. Then what a first start pays beyond a later one, in a
program directory of its own and in the per-user one of the installed program: instructions,
and the time the GUI thread spends in each call that changes the file system or waits for it to
the first frame (strace -T), the median of a few starts.
Printed as Markdown.

Usage: bench/profile.py [--build build/bench] [--program PROGRAM] [--top 12] [--starts 5]
                        [--readme]

--program   another build of the program (an older commit), against this build's floor
--readme    also write the output into bench/README.md, between its two markers
"""
import argparse, contextlib, io, os, re, shutil, signal, statistics, subprocess, sys, tempfile
import time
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


# The system calls that change the file system or wait for it, and the look-ups and listings
# that a changed directory costs again. Only these stop under strace (seccomp): tracing every
# call would add a stop to each, and on a busy machine the stops drown the waits.
TRACED = ("fsync,fdatasync,sync_file_range,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,"
          "unlink,unlinkat,open,openat,creat,write,pwrite64,writev,fchmod,fchown,flock,"
          "getdents64,fsetxattr")


def system_calls(argv, cwd, env, shim):
    """Calls of each traced system call of the GUI thread to the first frame, and the seconds
    spent in them: the thread that makes the frame waits for every one. The run ends at its first
    frame, so the trace holds only what comes before it."""
    out = tempfile.mktemp(prefix="lorvane-strace-")
    subprocess.run(["strace", "-f", "-qq", "-T", "--seccomp-bpf", "-e", f"trace={TRACED}", "-o",
                    out, *argv], cwd=cwd,
                   env=dict(env, LD_PRELOAD=shim, LORVANE_FIRST_FLUSH_EXIT="1"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    calls, seconds = Counter(), Counter()
    gui = None  # the first thread traced
    with open(out, errors="replace") as f:
        for line in f:
            m = re.match(r"^(\d+)\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()", line)
            if not m:
                continue
            gui = gui or m.group(1)
            if m.group(1) != gui:
                continue
            name = m.group(2) or m.group(3)
            if line.rstrip().endswith("<unfinished ...>"):
                continue  # counted where it resumes
            took = re.search(r"<(\d+\.\d+)>$", line.rstrip())
            calls[name] += 1
            seconds[name] += float(took.group(1)) if took else 0.0
    os.unlink(out)
    return calls, seconds


def median_of(count, measure):
    """The median, call by call, of (calls, seconds) over count starts: one start that waited on
    another program's disk traffic moves no row."""
    runs = [measure() for _ in range(count)]
    names = set().union(*(c for c, _ in runs))
    return tuple(Counter({k: statistics.median(r[i].get(k, 0) for r in runs) for k in names})
                 for i in (0, 1))


def syscall_table(first, later, top):
    (calls_f, time_f), (calls_l, time_l) = first, later
    print("| system call | first start: calls | time | later start: calls | time | "
          "difference |")
    print("|---|---|---|---|---|---|")
    total_f, total_l = sum(time_f.values()), sum(time_l.values())
    print(f"| all (sum of the rows) | {sum(calls_f.values()):,.0f} | {total_f * 1e3:.2f} ms | "
          f"{sum(calls_l.values()):,.0f} | {total_l * 1e3:.2f} ms | "
          f"{(total_f - total_l) * 1e3:+.2f} ms |")
    names = set(time_f) | set(time_l)
    for k in sorted(names, key=lambda k: -abs(time_f.get(k, 0) - time_l.get(k, 0)))[:top]:
        print(f"| {k} | {calls_f.get(k, 0):,.1f} | {time_f.get(k, 0) * 1e3:.2f} ms | "
              f"{calls_l.get(k, 0):,.1f} | {time_l.get(k, 0) * 1e3:.2f} ms | "
              f"{(time_f.get(k, 0) - time_l.get(k, 0)) * 1e3:+.2f} ms |")
    print()


def table(title, program, floor, top, scale, fmt, columns=("program", "text floor")):
    total_p, total_f = sum(program.values()), sum(floor.values())
    print(f"| {title} | {columns[0]} | {columns[1]} | difference |")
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
    parser.add_argument("--starts", type=int, default=5)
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
    # A home of the run's own: fontconfig writes the caches that the system's lack into the
    # user's, and other programs of the machine that do the same would land in some starts only.
    # The first start below fills it for every start after it.
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=runtime,
               XDG_CACHE_HOME=os.path.join(runtime, "cache"), QT_QPA_PLATFORM="offscreen",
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
        first_start(args, program, env, shim)
    finally:
        shutil.rmtree(d, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def first_start(args, program, env, shim):
    """A first start against a later one: in a program directory that holds only the program, and
    in the installed program's per-user directory, which the first start fills with the shipped
    pictures and sounds (all but the greeting, whose playing would hide the rest)."""
    work = tempfile.mkdtemp(prefix="lorvane-profile-first-")
    base = os.path.basename(program)

    def fresh():
        d = tempfile.mkdtemp(dir=work)
        shutil.copy(program, d)
        return d

    try:
        installed = tempfile.mkdtemp(dir=work)
        shipped = os.path.dirname(program)
        for name in os.listdir(shipped):
            if name == base or (re.match(r"^(S\d\d\.BMP|\w+\.wav)$", name) and
                                name != "hello.wav"):
                shutil.copy(os.path.join(shipped, name), installed)
        per_user = dict(env, LORVANE_PER_USER="1")

        def own(d):  # a start in the program directory d
            return [os.path.join(d, base)], d, env

        def user(home):  # a start of the installed program with the per-user directory in home
            return [os.path.join(installed, base)], work, dict(per_user, XDG_DATA_HOME=home)

        later, later_home = fresh(), tempfile.mkdtemp(dir=work)
        for argv, cwd, e in (own(later), user(later_home)):
            smaps(argv, cwd, e, shim)
        time.sleep(2.5)
        print(f"What a first start pays beyond a later one, offscreen, to the first frame: the "
              f"GUI thread's calls that change the file system or wait for it, under `strace -f "
              f"-T`, the median of {args.starts} starts each; load average (1 min) "
              f"{os.getloadavg()[0]:.1f}. The first start finds a program directory that holds "
              f"only the program, the installed program's first start no per-user directory, "
              f"which it fills with {len(os.listdir(installed)) - 1} shipped files.\n")
        for title, first, second in (
                ("program directory", lambda: own(fresh()), lambda: own(later)),
                ("installed, per-user directory", lambda: user(tempfile.mkdtemp(dir=work)),
                 lambda: user(later_home))):
            print(f"**{title}**\n")
            syscall_table(median_of(args.starts, lambda: system_calls(*first(), shim)),
                          median_of(args.starts, lambda: system_calls(*second(), shim)), args.top)
        table("instructions (callgrind), program directory, by object",
              callgrind(*own(fresh()), shim), callgrind(*own(later), shim), 6, 1e6,
              lambda v: f"{v:,.2f} M", columns=("first start", "later start"))
        # What the per-user directory costs a start, first or later: the copies, and the sums of
        # the shipped files by which a start sees whether the installation changed.
        table("instructions (callgrind), installed, by object",
              callgrind(*user(tempfile.mkdtemp(dir=work)), shim), callgrind(*own(later), shim),
              4, 1e6, lambda v: f"{v:,.2f} M",
              columns=("installed, first start", "program directory, later start"))
        table("instructions (callgrind), installed, by object",
              callgrind(*user(later_home), shim), callgrind(*own(later), shim), 4, 1e6,
              lambda v: f"{v:,.2f} M",
              columns=("installed, later start", "program directory, later start"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

if __name__ == "__main__":
    main()
