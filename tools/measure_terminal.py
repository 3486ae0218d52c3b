#!/usr/bin/env python3
"""What the terminal view costs, against the window, on the built-in street at the fastest speed:

    python3 tools/measure_terminal.py [--seconds S] [--runs N] [--before OLD_FERNWICK] [FERNWICK]

- bytes written to the terminal a scan: the program in a pseudo-terminal of 120 x 40 of its own,
  every byte it writes counted (for OLD_FERNWICK too, when given: before -> after);
- CPU of the terminal view / CPU of the window: the program in a tmux pane of its own (a server on
  a socket of its own), and in a window on an Xvfb of its own, each for S seconds after a warm-up,
  the time its threads spent on a CPU read from /proc; the median of N runs of each.

The Xvfb, the tmux server and the programs are this script's own and are ended by their process
ids. FERNWICK defaults to build/default/src/app/fernwick.
"""
import os
import pty
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REGISTRY = ("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n"
            "\"ScanSpeed\"=dword:00000001\r\n")  # 500 ms a scan
SCAN_S = 0.5
WARM_S = 3.0


def cpu_seconds(pid):
    """Time on a CPU of all the process's threads, to the nanosecond (the scheduler's count)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that just ended
    return total / 1e9


def arguments(program, folder):
    registry = os.path.join(folder, "registry.reg")
    with open(registry, "w", newline="") as f:
        f.write(REGISTRY)
    return [program, "--radio", "sim", "--registry", registry, "--program-dir", folder]


def end(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for _ in range(50):
        try:
            if os.waitpid(pid, os.WNOHANG)[0]:
                return
        except ChildProcessError:
            return
        time.sleep(0.1)
    os.kill(pid, signal.SIGKILL)


def bytes_a_scan(program, seconds):
    """Bytes the terminal view writes a scan once its first screen is there."""
    with tempfile.TemporaryDirectory() as folder:
        args = arguments(program, folder)
        env = dict(os.environ, TERM="xterm", COLUMNS="120", LINES="40")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        pid, master = pty.fork()
        if pid == 0:
            os.execve(program, args + ["--text"], env)
        import fcntl
        import struct
        import termios
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 120, 0, 0))
        counted, start = 0, time.monotonic()
        while True:
            now = time.monotonic() - start
            if now > WARM_S + seconds:
                break
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if now > WARM_S:
                    counted += len(data)
        end(pid)
        os.close(master)
        return counted / (seconds / SCAN_S)


def cpu_in_tmux(program, seconds):
    with tempfile.TemporaryDirectory() as folder:
        socket = os.path.join(folder, "tmux.sock")
        command = "exec env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm " + " ".join(f"'{a}'" for a in arguments(program, folder) + ["--text"])
        pane = subprocess.run(["tmux", "-S", socket, "-f", "/dev/null", "new-session", "-d", "-P", "-F", "#{pane_pid}",
                               "-x", "120", "-y", "40", command], capture_output=True, text=True, check=True)
        server = int(subprocess.run(["tmux", "-S", socket, "display-message", "-p", "#{pid}"], capture_output=True,
                                    text=True, check=True).stdout)
        pid = int(pane.stdout)
        try:
            time.sleep(WARM_S)
            before, server_before = cpu_seconds(pid), cpu_seconds(server)
            time.sleep(seconds)
            return cpu_seconds(pid) - before, cpu_seconds(server) - server_before
        finally:
            os.kill(pid, signal.SIGTERM)
            time.sleep(0.5)
            os.kill(server, signal.SIGTERM)


def cpu_in_window(program, seconds, display):
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, DISPLAY=display)
        child = subprocess.Popen(arguments(program, folder), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(WARM_S)
            before = cpu_seconds(child.pid)
            time.sleep(seconds)
            return cpu_seconds(child.pid) - before
        finally:
            end(child.pid)


def start_xvfb():
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return xvfb, f":{number}"
            time.sleep(0.1)
        xvfb.kill()
    raise SystemExit("no free display for Xvfb")


def main(args):
    seconds, runs, before = 10.0, 3, None
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--seconds":
            seconds = float(args.pop(0))
        elif option == "--runs":
            runs = int(args.pop(0))
        elif option == "--before":
            before = args.pop(0)
        else:
            raise SystemExit(__doc__)
    program = os.path.abspath(args[0] if args else os.path.join(ROOT, "build/default/src/app/fernwick"))

    if before:
        print(f"bytes a scan before: {bytes_a_scan(os.path.abspath(before), seconds):.0f}")
    print(f"bytes a scan: {bytes_a_scan(program, seconds):.0f}")

    xvfb, display = start_xvfb()
    try:
        text, server, window = [], [], []
        for _ in range(runs):
            t, s = cpu_in_tmux(program, seconds)
            text.append(t)
            server.append(s)
            window.append(cpu_in_window(program, seconds, display))
    finally:
        xvfb.terminate()
        xvfb.wait()
    t, s, w = statistics.median(text), statistics.median(server), statistics.median(window)
    print(f"CPU over {seconds:.0f} s (median of {runs}): terminal view {t:.3f} s (tmux server {s:.3f} s), window {w:.3f} s")
    print(f"terminal view / window: {t / w:.2f}" if w > 0 else "window: no CPU time measured")


if __name__ == "__main__":
    main(sys.argv[1:])
