"""Control-C stops a long run at its last complete iteration, and Python gets KeyboardInterrupt."""

from __future__ import annotations

import os
import signal
import subprocess
import sys

import numpy as np

import hydral

# The child runs a patient for 30000 days at 5-minute iterations, one row at the end. A helper
# thread says "running" once the run has let go of the interpreter lock (with thread switches all
# but switched off, it can only get the lock then), and the test then sends SIGINT.
CHILD = """
import sys, threading, hydral
patient = hydral.Patient()
go = threading.Event()

def say_running():
    go.wait()
    print("running", flush=True)

sys.setswitchinterval(1000.0)
threading.Thread(target=say_running, daemon=True).start()
go.set()
try:
    patient.run(24 * 30000, interval_minutes=5, every=10**9)
    print("finished", flush=True)
except KeyboardInterrupt:
    sys.setswitchinterval(0.005)
    with open(sys.argv[1], "wb") as out:
        out.write(patient.save())
    print("interrupted", flush=True)
"""


def test_control_c_stops_a_run_at_its_last_complete_iteration(tmp_path):
    saved = tmp_path / "patient.bytes"
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(saved)], stdout=subprocess.PIPE,
                             text=True, env=dict(os.environ))
    try:
        assert child.stdout.readline() == "running\n"
        child.send_signal(signal.SIGINT)
        assert child.stdout.readline() == "interrupted\n"
    finally:
        child.kill()
        child.wait()

    patient = hydral.Patient.load(saved.read_bytes())
    assert 6.0 < patient.hours < 6.0 + 24 * 30000
    # The patient as the same run would have left it after that many iterations: the whole hours
    # run at once, the rest one iteration at a time.
    whole_hours = int(patient.hours - 6.0)
    twin = hydral.Patient()
    if whole_hours:
        twin.run(whole_hours, interval_minutes=5, every=10**9)
    rows = twin.run(1, interval_minutes=5, include_start=True)
    at = rows.loc[patient.hours].to_numpy()
    np.testing.assert_array_equal(at.view(np.uint32), patient.state.view(np.uint32))
    # And it runs on.
    assert len(patient.run(1, interval_minutes=5)) == 12


SCENARIO_CHILD = CHILD.replace(
    "patient.run(24 * 30000, interval_minutes=5, every=10**9)",
    "patient.run_scenario(hydral.Scenario(hours=24 * 30000, interval_minutes=5, every=288)"
    ".set(0, 'V1', 200))",
)


def test_control_c_stops_a_scenario_at_its_last_row(tmp_path):
    saved = tmp_path / "patient.bytes"
    child = subprocess.Popen([sys.executable, "-c", SCENARIO_CHILD, str(saved)],
                             stdout=subprocess.PIPE, text=True, env=dict(os.environ))
    try:
        assert child.stdout.readline() == "running\n"
        child.send_signal(signal.SIGINT)
        assert child.stdout.readline() == "interrupted\n"
    finally:
        child.kill()
        child.wait()

    patient = hydral.Patient.load(saved.read_bytes())
    days = (patient.hours - 6.0) / 24
    assert days == int(days) and 0 < days < 30000  # a row a day: it stopped at one of them
    twin = hydral.Patient()
    twin["V1"] = 200
    twin.run(int(days) * 24, interval_minutes=5, every=10**9)
    np.testing.assert_array_equal(twin.state.view(np.uint32), patient.state.view(np.uint32))
