"""Saved, pickled and copied patients run on exactly as the original; the model runs unlocked."""

from __future__ import annotations

import copy
import pickle
import sys
import threading

import pandas as pd
import pytest

import hydral


def busy_patient() -> hydral.Patient:
    """A patient with everything a copy must keep: a preset, an order half given, a store, a
    flattened daily pattern (a run with the rhythm suppressed keeps it flat for good)."""
    patient = hydral.Patient(preset=3)
    patient.give_fluid("plasma", 500, hours=6)
    patient.run(3, interval_minutes=15)
    patient.store()
    patient["V101"] = 2
    patient.run(1)
    patient["V101"] = 1
    return patient


@pytest.mark.parametrize(
    "round_trip",
    [
        lambda p: hydral.Patient.load(p.save()),
        lambda p: pickle.loads(pickle.dumps(p)),
        copy.deepcopy,
        copy.copy,
    ],
    ids=["save-load", "pickle", "deepcopy", "copy"],
)
def test_a_round_trip_continues_identically(round_trip):
    original = busy_patient()
    twin = round_trip(original)
    assert twin.save() == original.save()
    # Independent from here on, and the same to the bit.
    pd.testing.assert_frame_equal(twin.run(30, 15, 7), original.run(30, 15, 7))
    original.restore()
    twin.restore()
    pd.testing.assert_frame_equal(twin.run(5), original.run(5))
    twin["contractility_factor"] = 50
    assert original["contractility_factor"] == 60


def test_bytes_that_are_not_a_saved_patient_are_refused():
    good = hydral.Patient().save()
    for bad in [b"", good[:-1], good + b"\0", b"XYDS" + good[4:]]:
        with pytest.raises(ValueError, match="not a saved hydral patient"):
            hydral.Patient.load(bad)
    with pytest.raises(TypeError):
        hydral.Patient.load("text")


def test_the_model_runs_without_the_interpreter_lock():
    # With thread switches all but switched off, a thread holding the interpreter lock keeps it
    # until it lets go of its own accord. The main thread, woken by the worker just before its
    # run, can then only note that it ran while the worker's run lets go of the lock; and the
    # worker can only read the note once it has the lock back.
    patient = hydral.Patient()
    started = threading.Event()
    notes = {"main ran": False}

    def long_run():
        started.set()
        patient.run(87600, interval_minutes=5, every=10**9)  # ten years, a million iterations
        notes["seen after the run"] = notes["main ran"]

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        worker = threading.Thread(target=long_run)
        worker.start()
        started.wait()
        notes["main ran"] = True
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert notes["seen after the run"]
