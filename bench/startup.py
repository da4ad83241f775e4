#!/usr/bin/python3
"""Start-up against its floor: time from exec to the first window mapped on an X server, and peak
memory, of the program and of a bare Qt window program with SDL audio, side by side.

Usage: bench/startup.py BUILD_DIR [RUNS]   (BUILD_DIR of the bench preset: build/bench)
"""
import os, select, shutil, statistics, subprocess, sys, tempfile, time
from Xlib import X, display as xdisplay


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=[w], stderr=subprocess.DEVNULL)
    os.close(w)
    num = b""
    while not num.endswith(b"\n"):
        num += os.read(r, 16)
    os.close(r)
    return xvfb, ":" + num.decode().strip()


def one_run(argv, cwd, env, disp):
    root = disp.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    disp.sync()
    while disp.pending_events():
        disp.next_event()
    t0 = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    mapped = None
    deadline = t0 + 20
    while mapped is None and time.perf_counter() < deadline:
        if not disp.pending_events():
            select.select([disp], [], [], 0.05)
            continue
        ev = disp.next_event()
        if ev.type == X.MapNotify and not ev.override:
            mapped = time.perf_counter() - t0
    child.kill()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = status
    return mapped, usage.ru_maxrss / 1024.0


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bench")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    program = os.path.join(build, "program", "lorvane")
    bare = os.path.join(build, "bench", "floor", "lorvane_bare_window")
    xvfb, name = start_xvfb()
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
    env.pop("SDL_AUDIODRIVER", None)
    disp = xdisplay.Display(name)
    results = {"lorvane": [], "bare": [], "text": []}
    try:
        for _ in range(runs):
            # A fresh program directory each time: the program writes its settings and data
            # directories there at every start, as on a user's first start.
            progdir = tempfile.mkdtemp()
            shutil.copy(program, progdir)
            results["lorvane"].append(one_run([os.path.join(progdir, "lorvane")], progdir, env, disp))
            shutil.rmtree(progdir)
            results["bare"].append(one_run([bare], runtime, env, disp))
            results["text"].append(one_run([bare, "--text"], runtime, env, disp))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(runtime, ignore_errors=True)
    med = {k: (statistics.median(t for t, _ in v), statistics.median(m for _, m in v))
           for k, v in results.items()}
    print(f"{'figure':40} {'lorvane':>10} {'floor':>10} {'ratio/diff':>12}")
    print(f"{'start to first window mapped (ms)':40} {med['lorvane'][0]*1000:10.1f} "
          f"{med['bare'][0]*1000:10.1f} {med['lorvane'][0]/med['bare'][0]:11.2f}x")
    print(f"{'peak memory (MB)':40} {med['lorvane'][1]:10.1f} {med['bare'][1]:10.1f} "
          f"{med['lorvane'][1]-med['bare'][1]:+11.1f}")
    print(f"{'  the same floor with a menu caption (ms)':40} {med['lorvane'][0]*1000:10.1f} "
          f"{med['text'][0]*1000:10.1f} {med['lorvane'][0]/med['text'][0]:11.2f}x")
    print(f"{'  peak memory against it (MB)':40} {med['lorvane'][1]:10.1f} {med['text'][1]:10.1f} "
          f"{med['lorvane'][1]-med['text'][1]:+11.1f}")
    print(f"(medians of {runs} alternating runs; reproduce: cmake --preset bench && "
          f"cmake --build --preset bench && bench/startup.py build/bench {runs})")


if __name__ == "__main__":
    main()
