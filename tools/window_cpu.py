#!/usr/bin/env python3
"""The window's cost in processor time, against `xclock -update 1` as the baseline, each on an X
server of its own (Xvfb) that this script starts and ends by its process id:

  clock      xclock -update 1 (x11-apps), a program that redraws once a second
  mapped     fernwick on the built-in street at the fastest scan speed, its window shown
  minimized  the same, its window minimized by a window manager (twm)

Each figure is the program's own share of one core (user and system time over the wall time)
over SECONDS, the median of RUNS processes. Printed: the three medians and the two ratios
(mapped / clock, minimized / mapped).

    python3 tools/window_cpu.py [--runs 5] [--seconds 10] [--program build/default/src/app/fernwick]
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

def cpu_seconds(pid):
    """The time on a processor of all the process's threads, in nanoseconds' resolution (the
    clock ticks of /proc/PID/stat are too coarse for a program that wakes once a second)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:  # a thread that just ended
            pass
    return total / 1e9


class Started:
    """Processes started here, ended by their ids in reverse order."""

    def __init__(self):
        self.procs = []

    def add(self, args, **kw):
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def end(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                os.kill(p.pid, signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    os.kill(p.pid, signal.SIGKILL)
                    p.wait()
        self.procs = []


def start_xvfb(started):
    read, write = os.pipe()
    started.add(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten", "tcp"], pass_fds=(write,))
    os.close(write)
    number = b""
    deadline = time.time() + 10
    while b"\n" not in number and time.time() < deadline:
        if select.select([read], [], [], 0.2)[0]:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
    os.close(read)
    if b"\n" not in number:
        sys.exit("window_cpu: Xvfb did not start")
    return ":" + number.decode().strip()


def find_window(env, name, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=env, capture_output=True, text=True)
        if r.returncode == 0 and r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.1)
    raise RuntimeError(f"no window named {name}")


def measure(kind, program, seconds, scratch):
    started = Started()
    try:
        display = start_xvfb(started)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        if kind == "minimized":
            rc = os.path.join(scratch, "twmrc")
            with open(rc, "w") as f:
                # No click to place a new window; the X server's own font (twm's defaults need
                # font packages).
                f.write("RandomPlacement\nNoGrabServer\n" +
                        "".join(f'{k} "fixed"\n' for k in ("TitleFont", "MenuFont", "IconFont", "ResizeFont", "IconManagerFont")))
            started.add(["twm", "-f", rc], env=env)
        if kind == "clock":
            target = started.add(["xclock", "-update", "1"], env=env)
            find_window(env, "xclock")
        else:
            registry = os.path.join(scratch, "registry.reg")
            with open(registry, "w") as f:
                f.write('Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\n"ScanSpeed"=dword:00000001\n')
            target = started.add([program, "--radio", "sim", "--registry", registry, "--program-dir", scratch], env=env)
            window = find_window(env, "Fernwick")
            if kind == "minimized":
                subprocess.run(["xdotool", "windowminimize", "--sync", window], env=env, check=True, timeout=10)
        time.sleep(2)  # past the start-up
        before, t0 = cpu_seconds(target.pid), time.monotonic()
        time.sleep(seconds)
        after, t1 = cpu_seconds(target.pid), time.monotonic()
        return (after - before) / (t1 - t0)
    finally:
        started.end()


def retried(kind, program, seconds, scratch):
    """A run again when its window did not come (now and then a client started on a fresh server
    fails to connect)."""
    for attempt in range(3):
        try:
            return measure(kind, program, seconds, scratch)
        except RuntimeError as e:
            print(f"window_cpu: {kind}: {e}; again", file=sys.stderr)
    sys.exit(f"window_cpu: {kind}: no window in three tries")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--program", default="build/default/src/app/fernwick")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xclock", "twm"):
        if not shutil.which(tool):
            sys.exit(f"window_cpu: {tool} is missing (tools/packages.txt lists its package)")
    medians = {}
    with tempfile.TemporaryDirectory() as scratch:
        for kind in ("clock", "mapped", "minimized"):
            shares = [retried(kind, args.program, args.seconds, scratch) for _ in range(args.runs)]
            medians[kind] = statistics.median(shares)
            print(f"{kind:10s} median {100 * medians[kind]:.3f} % of a core  (runs: " +
                  ", ".join(f"{100 * s:.3f}" for s in shares) + ")")
    print(f"mapped / clock     {medians['mapped'] / medians['clock']:.2f}x")
    print(f"minimized / mapped {medians['minimized'] / medians['mapped']:.2f}x" if medians["mapped"] else "minimized / mapped: mapped is 0")


if __name__ == "__main__":
    main()
