#!/usr/bin/python3
"""How long the program takes to reach its first key wait, and its peak memory by then.

Each run starts the program with its screen log on a pipe and stops the clock when the log's
first "--- wait 1" line arrives. The peak resident set is the kernel's high-water mark of the
process: a window run is still waiting then, so it is read from /proc (VmHWM) before the run is
sent SIGTERM; a headless run ends by itself there (its key script is empty), so a second run under
GNU time (/usr/bin/time) reports it. (The rusage a Python parent gets is no use: the child's
high-water mark starts at the parent's own size.) With two programs, their runs alternate (paired
runs, so the machine's load falls on both alike) and the medians are set side by side.

    benchmarks/first_wait.py --display headless build/ci/src/app/hydral [OTHER_HYDRAL]
    benchmarks/first_wait.py --display window --runs 15 OLD_HYDRAL NEW_HYDRAL

The window runs use the X server in DISPLAY, or an Xvfb of their own when DISPLAY is not set.
"""
import argparse
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_WAIT = b"--- wait 1\n"


def start_xvfb():
    """An Xvfb on a free display number, ready for connections; (process, display name)."""
    for number in range(141, 200):
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        ready_read, ready_write = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(ready_write), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(ready_write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ready_write)
        with os.fdopen(ready_read, "rb") as ready:
            answer = ready.readline().strip()
        if answer == str(number).encode():
            return server, f":{number}"
        server.wait()
    raise SystemExit("no free X display number for Xvfb")


def peak_at_wait(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise SystemExit(f"no VmHWM for process {pid}")


def peak_to_end(command, folder, environment):
    """The peak RSS in kB of a run to its end, as GNU time measures it."""
    report = os.path.join(folder, "peak")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command,
                   cwd=os.path.dirname(command[0]), env=environment, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as text:
        return int(text.read().split()[-1])


def one_run(program, display, folder, environment):
    """(seconds to the first key wait, peak RSS in kB) of one run."""
    log = os.path.join(folder, "screen.log")
    if os.path.exists(log):
        os.unlink(log)
    os.mkfifo(log)
    reader = os.open(log, os.O_RDONLY | os.O_NONBLOCK)
    keys = os.path.join(folder, "keys")
    open(keys, "w").close()
    started = time.perf_counter()
    command = [os.path.abspath(program), "--display", display, "--keys", keys]
    child = subprocess.Popen(command + ["--screen-log", log],
                             cwd=os.path.dirname(command[0]), env=environment,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    seen = b""
    waited = None
    while waited is None:
        readable, _, _ = select.select([reader], [], [], 30.0)
        if not readable:
            child.kill()
            raise SystemExit(f"{program}: no key wait within 30 s")
        chunk = os.read(reader, 65536)
        if not chunk and child.poll() is not None:
            raise SystemExit(f"{program}: ended before its first key wait: "
                             + child.stderr.read().decode(errors="replace"))
        seen += chunk
        if FIRST_WAIT in seen:
            waited = time.perf_counter() - started
    if display == "window":
        peak = peak_at_wait(child.pid)
        child.send_signal(signal.SIGTERM)
    child.wait()
    child.stderr.close()
    os.close(reader)
    if display == "headless":
        peak = peak_to_end(command, folder, environment)
    return waited, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--display", choices=["headless", "window"], default="headless")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("programs", nargs="+", help="one program, or two to compare")
    options = parser.parse_args()
    environment = dict(os.environ)
    server = None
    if options.display == "window" and not environment.get("DISPLAY"):
        server, name = start_xvfb()
        environment["DISPLAY"] = name
        environment.pop("WAYLAND_DISPLAY", None)
    results = {program: ([], []) for program in options.programs}
    try:
        with tempfile.TemporaryDirectory(prefix="hydral-first-wait-") as folder:
            for program in options.programs:  # one run each to warm the file cache
                one_run(program, options.display, folder, environment)
            for _ in range(options.runs):
                for program in options.programs:
                    seconds, peak = one_run(program, options.display, folder, environment)
                    results[program][0].append(seconds)
                    results[program][1].append(peak)
    finally:
        if server is not None:
            server.terminate()
            server.wait()
    print(f"{options.display}: median of {options.runs} paired runs")
    for program, (times, peaks) in results.items():
        print(f"  {statistics.median(times) * 1000:8.2f} ms {statistics.median(peaks) / 1024:8.2f} MB"
              f"  {program}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
