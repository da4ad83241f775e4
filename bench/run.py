#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Every figure of bench/README.md, measured side by side in one run, printed as one table.

Usage: bench/run.py [--build build/bench] [--rounds 30] [--before PROGRAM] [--only NAMES]

--build    the build directory of the bench preset (cmake --preset bench && cmake --build
           --preset bench)
--rounds   start-up rounds per platform; each round starts every program once, in turn
--before   another build of the program (an older commit), measured in the same rounds
--only     a comma-separated subset of: startup, idle, launch, cue, settings
"""
import argparse, json, os, shutil, statistics, subprocess, sys, tempfile, time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IDLE_SECONDS = 10
# After the first frame: the greeting has ended before it, the reminder timer fires at 2 s and
# the sound device closes 1 s after the greeting, so from here on nothing is due.
IDLE_LEAD_SECONDS = 3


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

    def __init__(self, argv, cwd, env, shim):
        self.read_end, write_end = os.pipe()
        env = dict(env, LD_PRELOAD=shim, LORVANE_FIRST_FLUSH_FD=str(write_end))
        self.t0 = time.clock_gettime(time.CLOCK_MONOTONIC)
        self.child = subprocess.Popen(argv, cwd=cwd, env=env, pass_fds=[write_end],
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
        """Ends the run; its peak memory (MB)."""
        self.child.kill()
        _, _, usage = os.wait4(self.child.pid, 0)
        os.close(self.read_end)
        return usage.ru_maxrss / 1024.0


def program_dir(program, content):
    d = tempfile.mkdtemp(prefix="lorvane-bench-")
    shutil.copy(program, d)
    if content:
        src = os.path.dirname(program)
        for name in os.listdir(src):
            if name != os.path.basename(program):
                shutil.copy(os.path.join(src, name), d)
    return d


def startup(args, base_env, display):
    """Start to first frame and peak memory, per platform, of the program and its floors."""
    floor = os.path.join(args.build, "bench", "floor", "lorvane_bare_window")
    programs = [("lorvane", args.program)] + ([("before", args.before)] if args.before else [])
    subjects = []
    for name, program in programs:
        subjects += [((name, "first"), program), ((name, "later"), program)]
    subjects += [("text floor", [floor, "--text"]), ("bare floor", [floor])]
    results = {}
    for platform in ("xcb", "offscreen"):
        env = dict(base_env, QT_QPA_PLATFORM=platform)
        if platform == "xcb":
            env["DISPLAY"] = display
        # A later start finds the program directory as the first start left it: the settings
        # file already holds its entry and is not written again, the data directories exist.
        later = {name: program_dir(program, False) for name, program in programs}
        for name, program in programs:
            first = Run([os.path.join(later[name], os.path.basename(program))], later[name], env,
                        args.shim)
            first.first_frame()
            first.kill()
        samples = {name: [] for name, _ in subjects}
        for _ in range(args.rounds):
            for name, what in subjects:
                cwd = None
                if isinstance(what, list):
                    argv = what
                else:
                    # A first start: a fresh program directory without sound or picture files,
                    # in which the program writes its settings file (with its two fsync calls)
                    # and makes its data directories.
                    cwd = program_dir(what, False) if name[1] == "first" else later[name[0]]
                    argv = [os.path.join(cwd, os.path.basename(what))]
                run = Run(argv, cwd or env["XDG_RUNTIME_DIR"], env, args.shim)
                frame = run.first_frame()
                memory = run.kill()
                if cwd and name[1] == "first":
                    shutil.rmtree(cwd, ignore_errors=True)
                if frame is None:
                    raise SystemExit(f"{name} on {platform}: no first frame")
                samples[name].append((frame * 1000, memory))
        for d in later.values():
            shutil.rmtree(d, ignore_errors=True)
        results[platform] = samples
    return results


def threads(pid):
    """Per thread: (name, context switches, CPU ticks) so far."""
    out = {}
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
        out[tid] = (name, switches, ticks)
    return out


def ours(name):
    # The GUI thread, the sound sleeper, the launcher's reaper, and SDL's threads, which run
    # only because we started its audio.
    return name.startswith(("lorvane", "SDL"))


def idle(args, base_env, display):
    """Wakeups and CPU ticks over IDLE_SECONDS, from IDLE_LEAD_SECONDS after the first frame,
    with the shipped sounds (the greeting plays) on SDL's dummy and disk drivers and with no
    device (no sound card: ALSA lists none)."""
    env = dict(base_env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
    programs = [("lorvane", args.program)] + ([("before", args.before)] if args.before else [])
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
            time.sleep(IDLE_LEAD_SECONDS)
            before = threads(run.child.pid)
            time.sleep(IDLE_SECONDS)
            after = threads(run.child.pid)
            run.kill()
            shutil.rmtree(cwd, ignore_errors=True)
            per = {}
            for tid, (tname, switches, ticks) in after.items():
                s0, k0 = before.get(tid, (tname, 0, 0))[1:]
                w, t = per.get(tname, (0, 0))
                per[tname] = (w + switches - s0, t + ticks - k0)
            results[(driver, name)] = per
    return results


def google_bench(binary, bench_filter, extra=()):
    out = tempfile.NamedTemporaryFile(suffix=".json")
    subprocess.run([binary, f"--benchmark_filter={bench_filter}", "--benchmark_format=json",
                    f"--benchmark_out={out.name}", *extra], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    return json.load(open(out.name))["benchmarks"]


def row(figure, value, floor, ratio, goal, met):
    print(f"| {figure} | {value} | {floor} | {ratio} | {goal} | {'met' if met else 'NOT met'} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(TOP, "build", "bench"))
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--before")
    parser.add_argument("--only", default="startup,idle,launch,cue,settings")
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
    xvfb, display = start_xvfb()
    try:
        measured = {}
        if "startup" in only:
            measured["startup"] = startup(args, base_env, display)
        if "idle" in only:
            measured["idle"] = idle(args, base_env, display)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(runtime, ignore_errors=True)

    print("| figure | measured | floor | ratio | goal | |")
    print("|---|---|---|---|---|---|")
    if "startup" in measured:
        for platform, samples in measured["startup"].items():
            med = {k: (statistics.median(t for t, _ in v), min(t for t, _ in v),
                       statistics.median(m for _, m in v)) for k, v in samples.items()}
            text = med["text floor"]
            for name in [n for n in med if isinstance(n, tuple)]:
                t, tmin, mem = med[name]
                who = ("program" if name[0] == "lorvane" else "program before") + \
                    (", first start" if name[1] == "first" else ", later start")
                row(f"{who}: start to first frame, {platform} (median; min)",
                    f"{t:.1f} ms; {tmin:.1f} ms", f"text {text[0]:.1f} ms; {text[1]:.1f} ms",
                    f"{t / text[0]:.2f}x; {tmin / text[1]:.2f}x", "<= 1.10x", t / text[0] <= 1.10)
                row(f"{who}: peak memory, {platform} (median)", f"{mem:.1f} MB",
                    f"text {text[2]:.1f} MB", f"{mem - text[2]:+.1f} MB", "<= +2 MB",
                    mem - text[2] <= 2)
            bare = med["bare floor"]
            row(f"text floor against the bare one, {platform}", f"{text[0]:.1f} ms; "
                f"{text[2]:.1f} MB", f"bare {bare[0]:.1f} ms; {bare[2]:.1f} MB",
                f"{text[0] / bare[0]:.2f}x; {text[2] - bare[2]:+.1f} MB", "(floor)", True)
            later = med[("lorvane", "later")][0]
            row(f"program, later start, against the bare floor, {platform}", f"{later:.1f} ms",
                f"bare {bare[0]:.1f} ms", f"{later / bare[0]:.2f}x", "(none)", True)
    if "idle" in measured:
        for (driver, name), per in measured["idle"].items():
            own = {k: v for k, v in per.items() if ours(k)}
            qt = {k: v for k, v in per.items() if not ours(k)}
            wake = sum(w for w, _ in own.values())
            detail = ", ".join(f"{k} {w / IDLE_SECONDS:.1f}/s {t} ticks"
                               for k, (w, t) in sorted(per.items()))
            who = "program" if name == "lorvane" else "program before"
            row(f"{who}: idle wakeups of our threads, {driver} ({IDLE_SECONDS} s)",
                f"{wake / IDLE_SECONDS:.1f}/s, {sum(t for _, t in own.values())} ticks",
                "asleep", f"Qt's: {sum(w for w, _ in qt.values()) / IDLE_SECONDS:.1f}/s",
                "0/s", wake == 0)
            print(f"|   threads: {detail} | | | | | |")
    bench_dir = os.path.join(args.build, "bench")
    if "launch" in only:
        b = google_bench(os.path.join(bench_dir, "LaunchBench"), "RunProgram")[0]
        for what in ("return", "running"):
            ours_us, raw = b[f"RunProgram_{what}_us"], b[f"posix_spawn_{what}_us"]
            label = "call's return" if what == "return" else "child's main() running"
            row(f"menu command to the {label} (median of 2000)", f"{ours_us:.0f} us",
                f"posix_spawn {raw:.0f} us", f"{ours_us / raw:.2f}x", "<= 1.2x",
                ours_us / raw <= 1.2)
        blocked = b["RunProgram_return_us"] / 1000
        row("GUI thread blocked by a menu command (median)", f"{blocked:.2f} ms", "-", "-",
            "<= 2 ms", blocked <= 2)
    if "cue" in only:
        for b in google_bench(os.path.join(bench_dir, "LaunchBench"), "Cue"):
            length, asleep = b["name"].split("/")[1:3]
            late = b["after_last_sample_ms"]
            state = "device asleep" if asleep == "1" else "device open"
            row(f"synchronous {length} ms cue returns after its last sample ({state})",
                f"+{late:.1f} ms", "the sound's length", "-", "<= +20 ms", late <= 20)
    if "settings" in only:
        benches = google_bench(os.path.join(bench_dir, "SettingsBench"), ".",
                               ["--benchmark_repetitions=15",
                                "--benchmark_enable_random_interleaving=true",
                                "--benchmark_report_aggregates_only=true"])
        medians = {b["run_name"].removesuffix("/real_time"): b["real_time"]
                   for b in benches if b.get("aggregate_name") == "median"}
        for size in ("32768", "1048576"):
            cp = medians[f"CopyWithCp/{size}"]
            for case, label in (("LoadSaveClean", "entry unchanged, no write"),
                                ("LoadSaveRewrite", "entry rewritten")):
                t = medians[f"{case}/{size}"]
                row(f"LoadSettings + SaveSettings, {int(size) // 1024} KB file, {label}",
                    f"{t:.0f} us", f"cp {cp:.0f} us", f"{t / cp:.2f}x", "<= 3x", t / cp <= 3)
    print(f"\n(rounds: {args.rounds}; reproduce: bench/run.py --rounds {args.rounds})")


if __name__ == "__main__":
    main()
