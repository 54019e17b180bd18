"""Control-C stops a long run at its last complete iteration, and Python gets KeyboardInterrupt;
it stops a population with the patients that finished returned."""

from __future__ import annotations

import os
import pickle
import signal
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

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


def interrupt_child(source, *args, said):
    """Runs source in a child Python, sends it SIGINT once it has printed `said`, and returns
    what it printed after that, once it has ended, with its exit status."""
    child = subprocess.Popen([sys.executable, "-c", source, *map(str, args)],
                             stdout=subprocess.PIPE, text=True, env=dict(os.environ))
    try:
        assert child.stdout.readline() == said + "\n"
        child.send_signal(signal.SIGINT)
        lines = child.stdout.read().splitlines()
        return lines, child.wait()
    finally:
        child.kill()
        child.wait()


def test_control_c_stops_a_run_at_its_last_complete_iteration(tmp_path):
    saved = tmp_path / "patient.bytes"
    lines, _ = interrupt_child(CHILD, saved, said="running")
    assert lines[:1] == ["interrupted"]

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
    lines, _ = interrupt_child(SCENARIO_CHILD, saved, said="running")
    assert lines[:1] == ["interrupted"]

    patient = hydral.Patient.load(saved.read_bytes())
    days = (patient.hours - 6.0) / 24
    assert days == int(days) and 0 < days < 30000  # a row a day: it stopped at one of them
    twin = hydral.Patient()
    twin["V1"] = 200
    twin.run(int(days) * 24, interval_minutes=5, every=10**9)
    np.testing.assert_array_equal(twin.state.view(np.uint32), patient.state.view(np.uint32))


# The child runs 40 long patients one after another on one thread (of its own, or the only one
# of a local cluster's worker), and says "answered" once the first chunk's answers have come back
# to it; the test then sends SIGINT and the child writes what it got.
POPULATION_CHILD = """
import pickle, sys, warnings
import pandas as pd
import hydral
from hydral import _progress

advance = _progress.Progress.advance

def saying_answered(self, steps):
    advance(self, steps)
    print("answered", flush=True)

# Called where the population waits, once it holds a finished chunk's answers.
_progress.Progress.advance = saying_answered
draws = pd.DataFrame({"diet_sodium": [100.0 + 5 * i for i in range(40)]},
                     index=[f"p{i}" for i in range(40)])
on = {}
if sys.argv[2] == "cluster":
    from distributed import Client, LocalCluster
    cluster = LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                           dashboard_address=None)
    on = {"client": Client(cluster)}
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    table = hydral.population(draws, 24 * 2000, interval_minutes=5, outcomes=["V48", "V17"],
                              max_workers=1, chunk_size=1, **on)
with open(sys.argv[1], "wb") as out:
    pickle.dump((table, [str(w.message) for w in caught], [w.category for w in caught]), out)
print("returned", flush=True)
"""


@pytest.mark.parametrize("where", ["threads", "cluster"])
def test_control_c_returns_the_patients_of_a_population_that_finished(tmp_path, where):
    saved = tmp_path / "table.pickle"
    lines, status = interrupt_child(POPULATION_CHILD, saved, where, said="answered")
    assert status == 0 and lines[-1:] == ["returned"]

    table, messages, categories = pickle.loads(saved.read_bytes())
    count = len(table)
    assert 1 <= count < 40 and table.attrs["interrupted"] is True
    # The first rows, in their order: the patient running at the signal finished too.
    assert list(table.index) == [f"p{i}" for i in range(count)]
    note = (f"the population was interrupted: {count} of its 40 patients ran to their end and "
            "are returned, the others did not run")
    assert table.attrs["note"] == note
    assert [m for m, c in zip(messages, categories) if c is RuntimeWarning] == [note]
    again = hydral.population(pd.DataFrame({"diet_sodium": table.index.str[1:].astype(int) * 5
                                            + 100.0}, index=table.index),
                              24 * 2000, interval_minutes=5, outcomes=["V48", "V17"])
    assert again.attrs["interrupted"] is False
    np.testing.assert_array_equal(table[["V48", "V17"]].to_numpy().view(np.uint32),
                                  again[["V48", "V17"]].to_numpy().view(np.uint32))
