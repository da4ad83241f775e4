#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Every figure of bench/README.md, measured side by side in one run and printed as Markdown.

Usage: bench/run.py [--build build/bench] [--rounds 30] [--growth-rounds 12] [--before PROGRAM]
                    [--only NAMES] [--readme]

--build          the build directory of the bench preset (cmake --preset bench && cmake --build
                 --preset bench); its program, floors and benchmark programs are measured
--rounds         start-up rounds per platform; each round starts every program once, in turn
--growth-rounds  rounds of the cost-growth starts (every size of every axis once a round)
--before         another build of the program (an older commit), started in the same rounds
--only           a comma-separated subset of: startup, growth, shown, idle, launch, cue, settings,
                 picture
--readme         also write the output into bench/README.md, between its two markers, if every
                 figure with a goal stands (bench/standing.py); else print those that do not,
                 and the load, and end with status 1

Every start figure is a median over the rounds with its 95 % interval (the order statistics
that hold the median with 95 % confidence, whatever the distribution), and every comparison is
taken round by round between two starts made one after the other, so that the machine's load
drifting during the run moves both. The machine's load is looked at when the run starts, when
each part ends and at its end, and printed with the figures.
"""
import argparse, io, json, math, os, re, shutil, signal, statistics, struct, subprocess, sys, \
    tempfile, time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "support"))

import standing  # noqa: E402
from LittleEndian import bitmap_head  # noqa: E402
from page import write_section  # noqa: E402

MARK_BEGIN = "<!-- bench/run.py output: begin -->"
MARK_END = "<!-- bench/run.py output: end -->"
IDLE_SECONDS = 10
# After the first frame: the greeting has ended before it, the reminder timer fires at 2 s and
# the sound device closes 1 s after the greeting, so from here on nothing is due.
IDLE_LEAD_SECONDS = 3
# The window after the first frame in which nothing but the window's own showing is due: the
# reminder timer fires 2 s after the main window was made, which is before its first frame.
SHOWN_FROM, SHOWN_UNTIL = 0.2, 1.7
# A file or directory changed within the last two seconds is read again at every look-up (the
# clock of a file system may not tell two changes in one tick apart); a user's later start finds
# its program directory long settled, and so do the later starts measured here.
SETTLE_SECONDS = 2.5
START_TIMEOUT = 60
MB = 1024 * 1024

out = io.StringIO()
# The machine's load at each look, and every figure judged against its goal: (figure, what was
# judged, whether it stands).
loads = []
judged = []


def say(line=""):
    print(line)
    out.write(line + "\n")


# --- statistics ---------------------------------------------------------------------------------

def median_ci(xs):
    """Median and its 95 % interval: ranks n/2 -+ 0.98 sqrt(n) of the sorted sample."""
    xs = sorted(xs)
    n = len(xs)
    half = 0.98 * math.sqrt(n)
    lo = max(0, math.floor(n / 2 - half) - 1)
    hi = min(n - 1, math.ceil(n / 2 + half))
    return statistics.median(xs), xs[lo], xs[hi]


def ci(xs, fmt="{:.1f}", unit=""):
    return ci_text(median_ci(xs), fmt, unit)


def ci_text(figure, fmt="{:.1f}", unit=""):
    m, lo, hi = figure
    return f"{fmt.format(m)}{unit} [{fmt.format(lo)}, {fmt.format(hi)}]"


def ratio_ci(a, b):
    """The ratio of two samples not taken in pairs and its 95 % interval: the median of the
    ratios of every a to every b, and the ranks of them that hold it with 95 % confidence (the
    Mann-Whitney ranks, Moses's interval for a shift, here of the logarithms)."""
    ratios = sorted(x / y for x in a for y in b)
    n, m = len(a), len(b)
    k = max(1, math.floor(n * m / 2 - 1.96 * math.sqrt(n * m * (n + m + 1) / 12)))
    return statistics.median(ratios), ratios[k - 1], ratios[len(ratios) - k]


def paired(a, b, op):
    return [op(x, y) for x, y in zip(a, b)]


# --- starting the program -----------------------------------------------------------------------

def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=[w], stderr=subprocess.DEVNULL)
    os.close(w)
    num = b""
    while not num.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        num += chunk
    os.close(r)
    return xvfb, ":" + num.decode().strip()


class Run:
    """One start of a program with the first-flush probe preloaded."""

    def __init__(self, argv, cwd, env, shim, wrap=()):
        self.read_end, write_end = os.pipe()
        env = dict(env, LD_PRELOAD=shim, LORVANE_FIRST_FLUSH_FD=str(write_end))
        self.t0 = time.clock_gettime(time.CLOCK_MONOTONIC)
        self.child = subprocess.Popen([*wrap, *argv], cwd=cwd, env=env, pass_fds=[write_end],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)

    def first_frame(self):
        """Seconds from the start to the first flush's return, or None if it never came."""
        data = b""
        while not data.endswith(b"\n"):
            chunk = os.read(self.read_end, 64)
            if not chunk:
                return None
            data += chunk
        return float(data) - self.t0

    def kill(self):
        """Ends the run; its CPU time (ms) and peak memory (MB). The peak is the program's own
        (VmHWM): ru_maxrss would count the forked bench script's memory before the exec."""
        peak = 0.0
        with open(f"/proc/{self.child.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    peak = int(line.split()[1]) / 1024.0
        os.kill(self.child.pid, signal.SIGKILL)
        _, _, usage = os.wait4(self.child.pid, 0)
        os.close(self.read_end)
        return (usage.ru_utime + usage.ru_stime) * 1000, peak


def link_program(program, d):
    target = os.path.join(d, os.path.basename(program))
    try:
        os.link(program, target)
    except OSError:
        shutil.copy(program, target)
    return target


def program_dir(program, content=False, parent=None):
    d = tempfile.mkdtemp(prefix="lorvane-bench-", dir=parent)
    link_program(program, d)
    if content:
        src = os.path.dirname(program)
        for name in os.listdir(src):
            if name != os.path.basename(program):
                shutil.copy(os.path.join(src, name), d)
    return d


class Subject:
    """Something started in every round: a floor, a first start in a fresh program directory,
    or a later start in a directory prepared once (and started once before the rounds)."""

    def __init__(self, name, argv=None, program=None, directory=None, first=False):
        self.name, self.argv, self.program, self.dir, self.first = \
            name, argv, program, directory, first
        self.samples = []  # (first frame ms, CPU ms, peak MB)

    def start(self, env, shim):
        cwd = self.dir
        if self.first:
            cwd = program_dir(self.program)
        argv = self.argv or [os.path.join(cwd, os.path.basename(self.program))]
        run = Run(argv, cwd or env["XDG_RUNTIME_DIR"], env, shim)
        frame = run.first_frame()
        cpu, memory = run.kill()
        if self.first:
            shutil.rmtree(cwd, ignore_errors=True)
        if frame is None:
            raise SystemExit(f"{self.name}: no first frame")
        self.samples.append((frame * 1000, cpu, memory))

    def column(self, i):
        return [s[i] for s in self.samples]


def rounds(subjects, count, env, shim):
    prepared = [s for s in subjects if s.dir]
    for s in prepared:
        s.start(env, shim)
        s.samples.clear()
    if prepared:
        time.sleep(SETTLE_SECONDS)
    for _ in range(count):
        for s in subjects:
            s.start(env, shim)


# --- program directories of the growth axes -----------------------------------------------------

def settings_text(size):
    """A settings file of the suite grown to about size bytes, the program's entry last."""
    entry = "[DIR]\r\nFullNameMPlayer=MPlayer.exe\r\n"
    lines = ["; Settings of the suite's programs\r\n"]
    total, n = len(lines[0]) + len(entry), 0
    while True:
        line = f"Key{n} = C:\\MUSIC\\MIDI\\FILE{n}.MID\r\n"
        if n % 40 == 0:
            line = f"\r\n[Section{n // 40}]\r\n" + line
        if total + len(line) > size:
            break
        lines.append(line)
        total += len(line)
        n += 1
    return ("".join(lines) + entry).encode()


def bmp_header(width, height, bits, compression, data_size, colours):
    palette = b"".join(struct.pack("<BBBB", (i * 17) & 255, (i * 53) & 255, (i * 91) & 255, 0)
                       for i in range(colours))
    return bitmap_head(width, height, bits, data_size, palette, compression)


def write_bmp24(path, width, height):
    stride = (width * 3 + 3) // 4 * 4
    with open(path, "wb") as f:
        f.write(bmp_header(width, height, 24, 0, stride * height, 0))
        row = bytes((i * 7) & 255 for i in range(stride))
        for _ in range(height):
            f.write(row)


def write_rle4(path, width, height):
    """RLE4 runs of 255 pixels: a few bytes a row for rows of any width."""
    row = bytearray()
    left = width
    while left > 0:
        n = min(255, left)
        row += bytes([n, 0x12])
        left -= n
    row += b"\0\0"
    data = bytes(row) * height + b"\0\1"
    with open(path, "wb") as f:
        f.write(bmp_header(width, height, 4, 2, len(data), 16) + data)


def day_picture(directory):
    return os.path.join(directory, time.strftime("S%d.BMP"))


AXES = {
    # axis: (unit, sizes, label, how a program directory of the size is made)
    "settings": ("", [1024, 64 * 1024, MB, 16 * MB], lambda s: f"{s // 1024} KB",
                 lambda d, s: open(os.path.join(d, "Lorvane.INI"), "wb").write(settings_text(s))),
    "entries": ("entries", [10, 1000, 10000, 100000], lambda s: f"{s:,}",
                lambda d, s: [open(os.path.join(d, f"entry{i:06d}.dat"), "w").close()
                              for i in range(s)]),
    "depth": ("levels", [2, 10, 20, 40], lambda s: f"{s}", None),
    "picture": ("pixels", [425 * 250, 1920 * 1080, 4000 * 3000, 7000 * 7000],
                lambda s: {425 * 250: "425 x 250", 1920 * 1080: "1920 x 1080",
                           4000 * 3000: "4000 x 3000", 7000 * 7000: "7000 x 7000"}[s],
                lambda d, s: write_bmp24(day_picture(d), *{
                    425 * 250: (425, 250), 1920 * 1080: (1920, 1080), 4000 * 3000: (4000, 3000),
                    7000 * 7000: (7000, 7000)}[s])),
}
RLE4_SIZE = (32768, 16384)  # 512 M pixels, 4.2 MB, as large as the 256 MiB bound lets one be


def deep_dir(program, base, depth):
    """A program directory whose path has depth components."""
    d = base
    while d.count("/") < depth:
        d = os.path.join(d, "d")
    os.makedirs(d, exist_ok=True)
    link_program(program, d)
    return d


def growth_subjects(program, work):
    subjects = []
    for axis, (_, sizes, label, make) in AXES.items():
        for size in sizes:
            if axis == "depth":
                d = deep_dir(program, tempfile.mkdtemp(dir="/tmp", prefix="g"), size)
            else:
                d = program_dir(program, parent=work)
                make(d, size)
            subjects.append(Subject((axis, size), program=program, directory=d))
    d = program_dir(program, parent=work)
    write_rle4(day_picture(d), *RLE4_SIZE)
    subjects.append(Subject(("rle4", RLE4_SIZE[0] * RLE4_SIZE[1]), program=program, directory=d))
    return subjects


def verdict(sizes, extras, base):
    """flat, linear or worse, from the median added start-up time at each size over the
    smallest: flat when none is above the noise (2 ms, or 5 % of the smallest size's start);
    otherwise the exponent b of added = a * size^b through the two largest sizes above it: at
    most 1.2 is linear or less. With one size above the noise, the growth to it is no faster
    than linear when the size below stays within the noise."""
    noise = max(2.0, 0.05 * base)
    grown = [(s, m) for s, (m, _, _) in zip(sizes, extras) if m > noise]
    if not grown:
        return "flat"
    if len(grown) == 1:
        return "linear or less (one size above the noise)"
    (s1, m1), (s2, m2) = grown[-2], grown[-1]
    b = math.log(m2 / m1) / math.log(s2 / s1)
    return f"{'linear or less' if b <= 1.2 else 'worse than linear'} (exponent {b:.2f})"


# --- counting system calls ----------------------------------------------------------------------

def traced_start(program_path, directory, env, shim):
    """The system calls of one start, to a second after its first frame (the greeting has been
    looked for by then)."""
    trace = os.path.join(env["XDG_RUNTIME_DIR"], "trace")
    run = Run([program_path], directory, env, shim,
              wrap=["strace", "-f", "-e", "trace=openat,getdents64,read,pread64,close", "-o",
                    trace])
    frame = run.first_frame()
    time.sleep(1)
    # The program is strace's child; killing it ends strace too.
    children = []
    for task in os.listdir(f"/proc/{run.child.pid}/task"):
        with open(f"/proc/{run.child.pid}/task/{task}/children") as f:
            children += f.read().split()
    for pid in children:
        os.kill(int(pid), signal.SIGKILL)
    run.child.wait()
    os.close(run.read_end)
    if frame is None:
        raise SystemExit(f"{program_path} under strace: no first frame")
    with open(trace) as f:
        return f.read()


def calls(trace):
    """The lines of an strace -f trace, each call on one: a call that another thread's line
    interrupted ("<unfinished ...>") is joined to its "resumed" rest."""
    pending = {}
    for line in trace.splitlines():
        tid, _, rest = line.partition(" ")
        if rest.endswith("<unfinished ...>"):
            pending[tid] = line.removesuffix("<unfinished ...>")
        elif "resumed>" in rest and tid in pending:
            yield pending.pop(tid) + rest.split("resumed>", 1)[1]
        else:
            yield line


def whole_file_reads(trace, path):
    """Opens of the file, by its path or by its name beside a directory's descriptor, whose
    descriptor is read for as many bytes as the file holds before it is closed."""
    size = os.path.getsize(path)
    opened = re.compile(rf'openat\((?:AT_FDCWD, "{re.escape(path)}"|\d+, '
                        rf'"{re.escape(os.path.basename(path))}"), ([^)]*)\) = (\d+)')
    done = re.compile(r"\b(p?read(?:64)?|close)\((\d+)[,)].*= (-?\d+)")
    read, count = {}, 0
    for line in calls(trace):
        m = opened.search(line)
        if m:
            if "O_PATH" not in m.group(1):
                read[m.group(2)] = 0
            continue
        m = done.search(line)
        if m and m.group(2) in read:
            if m.group(1) == "close":
                count += read.pop(m.group(2)) >= size
            elif int(m.group(3)) > 0:
                read[m.group(2)] += int(m.group(3))
    return count + sum(n >= size for n in read.values())


def listings(trace, directory):
    """Complete listings of directory (a descriptor of it read to its end): by the look-ups by
    the case rule (opened as opendir opens, non-blocking) and by the stale-temporary scan."""
    fds = {}
    counts = {"look-ups": 0, "stale scan": 0}
    for line in calls(trace):
        m = re.search(rf'openat\(AT_FDCWD, "{re.escape(directory)}/?", ([^)]*O_DIRECTORY[^)]*)\) '
                      r"= (\d+)", line)
        if m:
            fds[(line.split()[0], m.group(2))] = \
                "look-ups" if "O_NONBLOCK" in m.group(1) else "stale scan"
            continue
        m = re.search(r"getdents64\((\d+), .*\) = 0$", line)
        if m and (line.split()[0], m.group(1)) in fds:
            counts[fds.pop((line.split()[0], m.group(1)))] += 1
    return counts


# --- the measurements ---------------------------------------------------------------------------

def startup(args, base_env, display):
    """Start to first frame, CPU time and peak memory, per platform, of the program and its
    floors."""
    floor = os.path.join(args.build, "bench", "floor", "lorvane_bare_window")
    programs = [("program", args.program)] + ([("before", args.before)] if args.before else [])
    results = {}
    for platform in ("xcb", "offscreen"):
        env = dict(base_env, QT_QPA_PLATFORM=platform)
        if platform == "xcb":
            env["DISPLAY"] = display
        subjects = []
        for name, program in programs:
            subjects.append(Subject((name, "first"), program=program, first=True))
            # A later start finds the program directory as the first start left it: the
            # settings file already holds its entry and is not written again.
            subjects.append(Subject((name, "later"), program=program,
                                    directory=program_dir(program)))
        subjects += [Subject("text floor", argv=[floor, "--text"]),
                     Subject("bare floor", argv=[floor])]
        rounds(subjects, args.rounds, env, args.shim)
        for s in subjects:
            if s.dir:
                shutil.rmtree(s.dir, ignore_errors=True)
        results[platform] = {s.name: s for s in subjects}
        if platform == "xcb":
            results[platform]["x traffic"] = x_traffic(args, env)
    return results


def x_traffic(args, env, rounds_count=5):
    """Bytes that a later start of each program and the text floor write to the X server's
    socket up to their first frame (the probe counts them), and the size of the request that sets
    each program's window icon, read back from the server: the _NET_WM_ICON property (4 bytes a
    value) and the 24 bytes of its ChangeProperty request."""
    from Xlib import Xatom, display as xdisplay
    server = xdisplay.Display(env["DISPLAY"])
    floor = os.path.join(args.build, "bench", "floor", "lorvane_bare_window")
    subjects = [(name, [os.path.join(program_dir(program), os.path.basename(program))])
                for name, program in [("program", args.program)] +
                ([("before", args.before)] if args.before else [])]
    subjects.append(("text floor", [floor, "--text"]))
    sent = {name: [] for name, _ in subjects}
    icon = {}
    for n in range(rounds_count + 1):
        for name, argv in subjects:
            frame_r, frame_w = os.pipe()
            count_r, count_w = os.pipe()
            child = subprocess.Popen(
                argv, cwd=os.path.dirname(argv[0]), pass_fds=[frame_w, count_w],
                env=dict(env, LD_PRELOAD=args.shim, LORVANE_FIRST_FLUSH_FD=str(frame_w),
                         LORVANE_X_TRAFFIC_FD=str(count_w)),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(frame_w)
            os.close(count_w)
            with os.fdopen(count_r) as f:
                written = f.readline()
            if not written:
                raise SystemExit(f"{name}: no first frame")
            if n == 0:
                # The first start makes the program directory; the counted ones are later starts.
                for window in server.screen().root.query_tree().children:
                    pid = window.get_full_property(server.intern_atom("_NET_WM_PID"),
                                                   Xatom.CARDINAL)
                    prop = window.get_full_property(server.intern_atom("_NET_WM_ICON"),
                                                    Xatom.CARDINAL)
                    if pid and pid.value[0] == child.pid and prop:
                        icon[name] = 24 + 4 * len(prop.value)
            else:
                sent[name].append(int(written))
            child.kill()
            child.wait()
            os.close(frame_r)
        if n == 0:
            time.sleep(SETTLE_SECONDS)
    server.close()
    for _, argv in subjects[:-1]:
        shutil.rmtree(os.path.dirname(argv[0]), ignore_errors=True)
    return sent, icon


def growth(args, base_env):
    env = dict(base_env, QT_QPA_PLATFORM="offscreen")
    work = tempfile.mkdtemp(prefix="lorvane-growth-")
    programs = [("program", args.program)] + ([("before", args.before)] if args.before else [])
    results = {}
    try:
        for name, program in programs:
            subjects = growth_subjects(program, work)
            rounds(subjects, args.growth_rounds, env, args.shim)
            by = {s.name: s for s in subjects}
            big_settings = by[("settings", 16 * MB)].dir
            big_dir = by[("entries", 100000)].dir
            counts = {}
            trace = traced_start(os.path.join(big_settings, "lorvane"), big_settings, env,
                                 args.shim)
            counts["reads"] = whole_file_reads(trace, os.path.join(big_settings, "Lorvane.INI"))
            # With a sound device, so that the greeting is looked for too.
            trace = traced_start(os.path.join(big_dir, "lorvane"), big_dir,
                                 dict(env, SDL_AUDIODRIVER="dummy"), args.shim)
            counts["listings"] = listings(trace, big_dir)
            results[name] = (by, counts)
            for s in subjects:
                if s.name[0] == "depth":
                    shutil.rmtree(s.dir.split("/d/")[0], ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return results


def threads(pid):
    """Per thread: (name, context switches, CPU ticks) so far."""
    found = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            switches = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if "ctxt_switches" in line:
                        switches += int(line.split(":")[1])
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks = int(fields[11]) + int(fields[12])
        except (FileNotFoundError, ProcessLookupError):
            continue
        found[tid] = (name, switches, ticks)
    return found


def ours(name):
    # The GUI thread, the sound sleeper, the launcher's reaper, and SDL's threads, which run
    # only because we started its audio.
    return name.startswith(("lorvane", "SDL"))


def wakeups(run, lead, seconds):
    time.sleep(lead)
    before = threads(run.child.pid)
    time.sleep(seconds)
    after = threads(run.child.pid)
    per = {}
    for tid, (tname, switches, ticks) in after.items():
        s0, k0 = before.get(tid, (tname, 0, 0))[1:]
        w, t = per.get(tname, (0, 0))
        per[tname] = (w + switches - s0, t + ticks - k0)
    gui = after.get(str(run.child.pid), (None, 0, 0))[1] - \
        before.get(str(run.child.pid), (None, 0, 0))[1]
    return per, gui


def shown(args, base_env, display):
    """The GUI thread's wakeups from SHOWN_FROM to SHOWN_UNTIL s after the first frame on X11
    without a window manager: nothing changes the window, so nothing needs to run."""
    env = dict(base_env, QT_QPA_PLATFORM="xcb", DISPLAY=display, SDL_AUDIODRIVER="dummy")
    programs = [("program", args.program)] + ([("before", args.before)] if args.before else [])
    results = {name: [] for name, _ in programs}
    for _ in range(5):
        for name, program in programs:
            cwd = program_dir(program)
            run = Run([os.path.join(cwd, os.path.basename(program))], cwd, env, args.shim)
            if run.first_frame() is None:
                raise SystemExit(f"{name}: no first frame")
            _, gui = wakeups(run, SHOWN_FROM, SHOWN_UNTIL - SHOWN_FROM)
            run.kill()
            shutil.rmtree(cwd, ignore_errors=True)
            results[name].append(gui / (SHOWN_UNTIL - SHOWN_FROM))
    return results


def idle(args, base_env, display):
    """Wakeups and CPU ticks over IDLE_SECONDS, from IDLE_LEAD_SECONDS after the first frame,
    with the shipped sounds (the greeting plays) on SDL's dummy and disk drivers and with no
    device (no sound card: ALSA lists none)."""
    env = dict(base_env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
    programs = [("program", args.program)] + ([("before", args.before)] if args.before else [])
    results = {}
    sink = tempfile.NamedTemporaryFile(prefix="lorvane-bench-disk-")
    for driver in ("dummy", "disk", "no device"):
        for name, program in programs:
            run_env = dict(env)
            if driver == "no device":
                run_env.pop("SDL_AUDIODRIVER", None)
            else:
                run_env["SDL_AUDIODRIVER"] = driver
                run_env["SDL_DISKAUDIOFILE"] = sink.name
            cwd = program_dir(program, True)
            run = Run([os.path.join(cwd, os.path.basename(program))], cwd, run_env, args.shim)
            if run.first_frame() is None:
                raise SystemExit(f"{name}, {driver}: no first frame")
            per, _ = wakeups(run, IDLE_LEAD_SECONDS, IDLE_SECONDS)
            run.kill()
            shutil.rmtree(cwd, ignore_errors=True)
            results[(driver, name)] = per
    return results


def google_bench(binary, bench_filter, extra=()):
    if not os.path.exists(binary):
        return None
    result = tempfile.NamedTemporaryFile(suffix=".json")
    subprocess.run([binary, f"--benchmark_filter={bench_filter}", "--benchmark_format=json",
                    f"--benchmark_out={result.name}", *extra], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    return json.load(open(result.name))["benchmarks"]


def repetitions(benches):
    """Per benchmark name, the times of its repetitions."""
    times = {}
    for b in benches:
        if b.get("run_type") == "iteration":
            name = re.sub(r"/iterations:\d+", "", b["run_name"].removesuffix("/real_time"))
            times.setdefault(name, []).append(b["real_time"])
    return times


# --- the report ---------------------------------------------------------------------------------

def row(figure, value, floor, ratio, goal, met, stands=None):
    """met: None for a figure without a goal, a bool for a count that meets its goal or not, or
    what judge() found; stands: whether the run can stand by it, None where it claims nothing."""
    state = met if isinstance(met, str) else "-" if met is None else "met" if met else "NOT met"
    run = "-" if stands is None else "stands" if stands else "too noisy"
    say(f"| {figure} | {value} | {floor} | {ratio} | {goal} | {state} | {run} |")


def judge(figure, value, floor, ratio, goal, limit, judged_figure, base=0.0, counted=False):
    """A row whose goal, an upper limit, is judged by its interval (bench/standing.py); base is
    what a difference is taken against, counted marks a count rather than a time or memory."""
    state, stands = standing.judge(*judged_figure, limit, base, counted)
    judged.append((figure, ratio if ratio != "-" else value, stands))
    row(figure, value, floor, ratio, goal, state, stands)


def look(when):
    """Notes the machine's load now and prints it at once, beside the run's progress."""
    loads.append(standing.look(when))
    print(standing.describe(loads[-1]), file=sys.stderr, flush=True)


def report_startup(measured, rounds_count):
    say("### Start-up against the floor")
    say()
    say(f"{rounds_count} rounds a platform; in each, every program once, in turn. Ratios are "
        "taken round by round against the text floor's start in the same round; the interval "
        "is the 95 % interval of their median.")
    say()
    say("| figure | measured | floor | ratio (per round) | goal | | run |")
    say("|---|---|---|---|---|---|---|")
    for platform, by in measured.items():
        text, bare = by["text floor"], by["bare floor"]
        for name in [n for n in by if isinstance(n, tuple)]:
            s = by[name]
            who = ("program" if name[0] == "program" else "program before") + \
                (", first start" if name[1] == "first" else ", later start")
            ratio = paired(s.column(0), text.column(0), lambda a, b: a / b)
            cpu = paired(s.column(1), text.column(1), lambda a, b: a / b)
            # A later start pays what every start pays; a first start also writes the settings
            # file and makes the data directories, and waits for the disk to take them.
            goal = 1.10 if name[1] == "first" else 1.05
            judge(f"{who}: start to first frame, {platform}", ci(s.column(0), unit=" ms"),
                  ci(text.column(0), unit=" ms"), ci(ratio, "{:.2f}", "x"), f"<= {goal:.2f}x",
                  goal, median_ci(ratio))
            row(f"{who}: CPU time to first frame, {platform}", ci(s.column(1), "{:.0f}", " ms"),
                ci(text.column(1), "{:.0f}", " ms"), ci(cpu, "{:.2f}", "x"), "(none)", None)
            extra = paired(s.column(2), text.column(2), lambda a, b: a - b)
            judge(f"{who}: peak memory at the first frame, {platform}",
                  ci(s.column(2), unit=" MB"), ci(text.column(2), unit=" MB"),
                  ci(extra, "{:+.2f}", " MB"), "<= +2 MB", 2, median_ci(extra),
                  base=median_ci(text.column(2))[0])
        ratio = paired(text.column(0), bare.column(0), lambda a, b: a / b)
        row(f"text floor against the bare one, {platform}", ci(text.column(0), unit=" ms"),
            "bare " + ci(bare.column(0), unit=" ms"), ci(ratio, "{:.2f}", "x"), "(floor)", None)
        if "x traffic" in by:
            report_x_traffic(*by["x traffic"])
    say()


def report_x_traffic(sent, icon):
    floor = statistics.median(sent["text floor"])
    for name in [n for n in sent if n != "text floor"]:
        bytes_sent = statistics.median(sent[name])
        size = icon.get(name, 0)
        row(f"{'program' if name == 'program' else 'program before'}, later start: X traffic "
            "before the first frame, xcb (median of 5)", f"{bytes_sent:,.0f} B",
            f"{floor:,.0f} B", f"{bytes_sent / floor:.2f}x; the icon's request {size:,} B",
            f"<= 2x the floor + one icon ({2 * floor + size:,.0f} B)",
            bytes_sent <= 2 * floor + size, stands=True)  # a count, judged by its goal alone


def report_growth(measured):
    for name, (by, counts) in measured.items():
        who = "program" if name == "program" else "program before"
        base = by[("settings", 1024)]
        say(f"### Costs that grow, {who}")
        say()
        say("Later starts on offscreen, each axis's sizes started in turn in every round; "
            "\"added\" is the start to first frame less that of the axis's smallest size in the "
            "same round (medians with 95 % intervals).")
        say()
        say("| axis | size | start to first frame | added | peak memory added | verdict | run |")
        say("|---|---|---|---|---|---|---|")
        for axis, (unit, sizes, label, _) in AXES.items():
            first = by[(axis, sizes[0])]
            extras = []
            for size in sizes:
                s = by[(axis, size)]
                extras.append(median_ci(paired(s.column(0), first.column(0),
                                               lambda a, b: a - b)))
            growth_verdict = verdict(sizes, extras, median_ci(first.column(0))[0])
            for i, size in enumerate(sizes):
                s = by[(axis, size)]
                mem = paired(s.column(2), first.column(2), lambda a, b: a - b)
                m, lo, hi = extras[i]
                size_text = f"{label(size)} {unit}".strip()
                say(f"| {axis} | {size_text} | {ci(s.column(0), unit=' ms')} | "
                    f"{m:+.1f} ms [{lo:+.1f}, {hi:+.1f}] | {ci(mem, '{:+.1f}', ' MB')} | "
                    f"{growth_verdict if i == len(sizes) - 1 else ''} | - |")
        say()
        rle = by[("rle4", RLE4_SIZE[0] * RLE4_SIZE[1])]
        small = by[("picture", 425 * 250)]
        settings, plain = by[("settings", 16 * MB)], base
        entries, few = by[("entries", 100000)], by[("entries", 10)]
        say(f"| figure ({who}) | measured | against | added (per round) | goal | | run |")
        say("|---|---|---|---|---|---|---|")
        added = paired(settings.column(0), plain.column(0), lambda a, b: a - b)
        mem = paired(settings.column(2), plain.column(2), lambda a, b: a - b)
        row("settings read, 16 MB file: start to first frame", ci(settings.column(0), unit=" ms"),
            "1 KB file " + ci(plain.column(0), unit=" ms"), ci(added, "{:+.1f}", " ms"),
            "(none)", None)
        judge("settings read, 16 MB file: peak memory", ci(settings.column(2), unit=" MB"),
              "1 KB file " + ci(plain.column(2), unit=" MB"),
              f"{ci(mem, '{:+.1f}', ' MB')}, {median_ci(mem)[0] / 16:.2f}x the file",
              "<= 1.1x the file", 1.1 * 16, median_ci(mem), base=median_ci(plain.column(2))[0])
        # A count of system calls in one start: exact, so it stands as it is.
        row("settings read, 16 MB file: whole-file reads of the file (strace)",
            str(counts["reads"]), "-", "-", "1", counts["reads"] == 1, True)
        added = paired(entries.column(0), few.column(0), lambda a, b: a - b)
        row("program directory of 100,000 entries: start to first frame",
            ci(entries.column(0), unit=" ms"), "10 entries " + ci(few.column(0), unit=" ms"),
            ci(added, "{:+.1f}", " ms"), "(none)", None)
        found = counts["listings"]
        lookups, scans = found["look-ups"], found["stale scan"]
        judge("program directory of 100,000 entries: listings at a later start, by the look-ups "
              "of missing names (strace)", str(lookups), "-", "-", "<= 1, shared", 1,
              (lookups, lookups, lookups), counted=True)
        judge("program directory of 100,000 entries: listings at a later start, by the "
              "stale-temporary scan (strace)", str(scans), "-", "-", "0 when nothing is written",
              0, (scans, scans, scans), counted=True)
        added = paired(rle.column(0), small.column(0), lambda a, b: a - b)
        row(f"RLE4 day picture {RLE4_SIZE[0]} x {RLE4_SIZE[1]} (4.2 MB): start to first frame",
            ci(rle.column(0), unit=" ms"), "425 x 250 " + ci(small.column(0), unit=" ms"),
            ci(added, "{:+.1f}", " ms"), "(none)", None)
        say()


def report_shown(measured):
    say("### Wakeups after a window shows")
    say()
    say(f"The GUI thread's context switches from {SHOWN_FROM} s to {SHOWN_UNTIL} s after the "
        "first frame, X11 without a window manager (nothing moves or frames the window), "
        "5 starts each.")
    say()
    say("| figure | measured (median [min, max]) | | | goal | | run |")
    say("|---|---|---|---|---|---|---|")
    for name, rates in measured.items():
        who = "program" if name == "program" else "program before"
        m = statistics.median(rates)
        # Met while no start woke it once a second or more.
        judge(f"{who}: GUI thread wakeups after the window shows", f"{m:.1f}/s "
              f"[{min(rates):.1f}, {max(rates):.1f}]", "-", "-", "0/s", 0.99,
              (m, min(rates), max(rates)), counted=True)
    say()


def report_idle(measured):
    say("### Idle")
    say()
    say(f"Every thread's wakeups over {IDLE_SECONDS} s from {IDLE_LEAD_SECONDS} s after the first "
        "frame, with the shipped sounds (the greeting plays); one start each.")
    say()
    say("| figure | measured | | Qt's threads | goal | | run |")
    say("|---|---|---|---|---|---|---|")
    for (driver, name), per in measured.items():
        own = {k: v for k, v in per.items() if ours(k)}
        qt = {k: v for k, v in per.items() if not ours(k)}
        wake = sum(w for w, _ in own.values())
        detail = ", ".join(f"{k} {w / IDLE_SECONDS:.1f}/s {t} ticks"
                           for k, (w, t) in sorted(per.items()))
        who = "program" if name == "program" else "program before"
        judge(f"{who}: idle wakeups of our threads, {driver}",
              f"{wake / IDLE_SECONDS:.1f}/s, {sum(t for _, t in own.values())} ticks", "asleep",
              f"{sum(w for w, _ in qt.values()) / IDLE_SECONDS:.1f}/s", "0/s", 0,
              (wake, wake, wake), counted=True)
        say(f"|   threads: {detail} | | | | | | |")
    say()


def report_benches(args, only):
    bench_dir = os.path.join(args.build, "bench")
    say("### Routines (Google Benchmark programs of the build)")
    say()
    say("| figure | measured | floor | ratio | goal | | run |")
    say("|---|---|---|---|---|---|---|")
    if "launch" in only:
        benches = google_bench(os.path.join(bench_dir, "LaunchBench"), "RunProgram",
                               ["--benchmark_repetitions=3"])
        runs = [b for b in benches if b.get("run_type") == "iteration"]
        for what in ("return", "running"):
            # Each repetition's ratio is of two medians taken in one loop, the starts alternating.
            ratios = [b[f"RunProgram_{what}_us"] / b[f"posix_spawn_{what}_us"] for b in runs]
            ours_us = ci([b[f"RunProgram_{what}_us"] for b in runs], "{:.0f}", " us")
            raw = ci([b[f"posix_spawn_{what}_us"] for b in runs], "{:.0f}", " us")
            figure = "launch, to the call's return (median of 2000, 3 repetitions)" \
                if what == "return" else \
                "launch, to the child's main() running (median of 2000, 3 repetitions)"
            if what == "return":
                judge(figure, ours_us, f"posix_spawn {raw}", ci(ratios, "{:.2f}", "x"),
                      "<= 1.2x", 1.2, median_ci(ratios))
            else:
                row(figure, ours_us, f"posix_spawn {raw}", ci(ratios, "{:.2f}", "x"), "(none)",
                    None)
        look("after the launch bench")
    if "cue" in only:
        lates = {}
        for b in google_bench(os.path.join(bench_dir, "LaunchBench"), "Cue",
                              ["--benchmark_repetitions=5"]):
            if b.get("run_type") == "iteration":
                lates.setdefault(tuple(b["name"].split("/")[1:3]), []).append(
                    b["after_last_sample_ms"])
        for (length, asleep), late in lates.items():
            state = "device asleep" if asleep == "1" else "device open"
            judge(f"synchronous {length} ms cue returns after its last sample ({state}, "
                  f"{len(late)} repetitions)", ci(late, "{:+.1f}", " ms"), "the sound's length",
                  "-", "<= +20 ms", 20, median_ci(late), base=float(length))
        look("after the cue bench")
    if "settings" in only:
        # The file shapes (CleanStartShape, LookUpShape) are compared by instructions, not here.
        times = repetitions(google_bench(os.path.join(bench_dir, "SettingsBench"), "LoadSave|Copy",
                                         ["--benchmark_repetitions=21",
                                          "--benchmark_enable_random_interleaving=true"]))
        for size in ("32768", "1048576"):
            cp = times[f"CopyWithCp/{size}"]
            # A file made just before the start is taken for one that another program is
            # writing, and looked at again 10 ms after the write: shown, but not what a user's
            # start pays, which the settled file's row judges.
            for case, label, goal in (("LoadSaveClean", "entry unchanged, no write", 3),
                                      ("LoadSaveRewriteSettled", "entry rewritten", 1.2),
                                      ("LoadSaveRewrite", "entry rewritten, file made just before",
                                       None)):
                t = times[f"{case}/{size}"]
                # Interleaved at random, the repetitions are not pairs: the ratio is of every
                # repetition to every one of cp.
                ratio = ratio_ci(t, cp)
                figure = f"settings, {int(size) // 1024} KB file, {label} (21 repetitions)"
                if goal is None:
                    row(figure, ci(t, "{:.0f}", " us"), "cp " + ci(cp, "{:.0f}", " us"),
                        ci_text(ratio, "{:.2f}", "x"), "(none)", None)
                    continue
                judge(figure, ci(t, "{:.0f}", " us"), "cp " + ci(cp, "{:.0f}", " us"),
                      ci_text(ratio, "{:.2f}", "x"), f"<= {goal}x", goal, ratio)
        look("after the settings bench")
    if "picture" in only:
        benches = google_bench(os.path.join(bench_dir, "PictureBench"), "Ours|ReadAlone",
                               ["--benchmark_repetitions=5",
                                "--benchmark_enable_random_interleaving=true"])
        times = repetitions(benches)
        for name, b in sorted(times.items()):
            if name.startswith("ReadAlone"):
                continue
            rle = "RunLengths" in name
            # A run-length picture beside the reading of its bytes alone, where the bench has it.
            alone = times.get(name.replace("OursRunLengths", "ReadAlone"))
            floor, ratio = "-", "-"
            if rle and alone:
                floor = "its bytes read alone " + ci(alone, "{:.2f}", " ms")
                ratio = ci_text(ratio_ci(b, alone), "{:.2f}", "x")
            figure = f"day picture load at 425 x 250, {name} (5 repetitions)"
            if rle:
                judge(figure, ci(b, "{:.2f}", " ms"), floor, ratio, "<= 50 ms", 50, median_ci(b))
            else:
                row(figure, ci(b, "{:.2f}", " ms"), floor, ratio, "(none)", None)
        look("after the picture bench")
    say()


def report_load():
    """The load at every look and the run's verdict; what keeps the run from standing, if
    anything, described line by line."""
    problems = standing.load_problems(loads, os.cpu_count())
    noisy = [f"{figure}: {shown}" for figure, shown, stands in judged if not stands]
    say("### Load, and whether the run stands")
    say()
    say(f"The load at each look; the run stands where none is above {standing.LOAD_PER_CORE:g} "
        f"a core ({standing.LOAD_PER_CORE * os.cpu_count():g} here) and every figure with a goal "
        "stands (bench/README.md, \"When a run stands\").")
    say()
    for load in loads:
        say(f"- {standing.describe(load)}")
    say()
    if problems or noisy:
        say(f"The run does not stand: {len(problems)} looks above the load, {len(noisy)} of "
            f"{len(judged)} figures with a goal too noisy.")
    else:
        say(f"The run stands: the load stayed within the limit and all {len(judged)} figures with "
            "a goal stand.")
    return [f"too busy, {p}" for p in problems] + [f"too noisy, {n}" for n in noisy]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "bench"))
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--growth-rounds", type=int, default=12)
    parser.add_argument("--before")
    parser.add_argument("--only",
                        default="startup,growth,shown,idle,launch,cue,settings,picture")
    parser.add_argument("--readme", action="store_true")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.program = os.path.join(args.build, "program", "lorvane")
    args.shim = os.path.join(args.build, "bench", "floor", "liblorvane_first_flush.so")
    if args.before:
        args.before = os.path.abspath(args.before)
    only = set(args.only.split(","))

    # A private session bus, as a desktop has one: without it libdbus may start one of its own
    # and write into the home directory.
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ and shutil.which("dbus-run-session"):
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])

    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    base_env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    base_env.pop("SDL_AUDIODRIVER", None)
    look("start")
    began = time.time()
    xvfb, display = start_xvfb()
    measured = {}
    try:
        if "startup" in only:
            measured["startup"] = startup(args, base_env, display)
            look("after the start-up rounds")
        if "growth" in only:
            measured["growth"] = growth(args, base_env)
            look("after the cost-growth rounds")
        if "shown" in only:
            measured["shown"] = shown(args, base_env, display)
            look("after the wakeups after showing")
        if "idle" in only:
            measured["idle"] = idle(args, base_env, display)
            look("after the idle runs")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(runtime, ignore_errors=True)

    commit = subprocess.run(["git", "-C", TOP, "log", "-1", "--format=%h %cs"],
                            capture_output=True, text=True).stdout.strip()
    command = " ".join(["bench/run.py"] + [a for a in sys.argv[1:] if a != "--readme"])
    say(f"Printed by `{command}` at {commit}, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
        f"on {os.cpu_count()} cores; load average (1 min) {loads[0].one:.1f} at the start; the "
        f"starts took {time.time() - began:.0f} s. The load at every look, and whether the run "
        "stands, are at the end.")
    say()
    if "startup" in measured:
        report_startup(measured["startup"], args.rounds)
    if "growth" in measured:
        report_growth(measured["growth"])
    if "shown" in measured:
        report_shown(measured["shown"])
    if "idle" in measured:
        report_idle(measured["idle"])
    if only & {"launch", "cue", "settings", "picture"}:
        report_benches(args, only)
    look("end")
    problems = report_load()

    if args.readme:
        if problems:
            sys.exit("bench/run.py: bench/README.md left as it was; this run cannot stand:\n  " +
                     "\n  ".join(problems) +
                     "\nRun it again when the machine is quieter, or with more rounds where a "
                     "figure's interval is too wide.")
        write_section(MARK_BEGIN, MARK_END, out.getvalue())


if __name__ == "__main__":
    main()
