"""The package is the program's model to the bit: a Python run equals the batch CSV."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest

import hydral
from conftest import run_batch


def assert_same_table(frame: pd.DataFrame, batch) -> None:
    assert frame.shape == batch.values.shape
    assert frame.dtypes.eq(np.float32).all()
    # Bit for bit: the same float32 words, not merely close values.
    np.testing.assert_array_equal(frame.to_numpy().view(np.uint32), batch.values.view(np.uint32))
    np.testing.assert_array_equal(frame.index.to_numpy(), batch.hours)


@pytest.mark.parametrize(
    "subject, batch_args",
    [
        ({}, []),
        ({"diurnal": False}, ["--steady"]),
        ({"preset": 1}, ["--preset", "1"]),
        ({"preset": 2}, ["--preset", "2"]),
        ({"preset": 3}, ["--preset", "3"]),
        ({"preset": 4}, ["--preset", "4"]),
        ({"diurnal": False, "preset": 3}, ["--steady", "--preset", "3"]),
    ],
    ids=["normal", "steady", "preset1", "preset2", "preset3", "preset4", "steady-preset3"],
)
def test_a_run_equals_the_batch_csv(subject, batch_args):
    batch = run_batch(*batch_args, "--hours", "72", "--interval", "30", "--every", "5")
    patient = hydral.Patient(**subject)
    assert_same_table(patient.run(72, interval_minutes=30, every=5, include_start=True), batch)


def test_the_longest_run_at_five_minutes_and_changed_factors_equal_the_batch_csv():
    batch = run_batch("--set", "4=60", "--set", "1=250", "--hours", "240", "--interval", "5")
    patient = hydral.Patient()
    start = patient.run(1, include_start=True).iloc[:1]  # the settled subject, before any change
    patient = hydral.Patient()
    patient.set({"contractility_factor": 60, "V1": 250})
    assert_same_table(pd.concat([start, patient.run(240, interval_minutes=5)]), batch)


def test_a_death_ends_the_run_as_in_the_batch():
    batch = run_batch("--steady", "--set", "4=0", "--hours", "5")
    patient = hydral.Patient(diurnal=False)
    patient[4] = 0
    table = patient.run(5)
    assert_same_table(table, type(batch)(batch.clock[1:], batch.values[1:], batch.stderr))
    assert batch.clock[-1, 3] == 2
    assert not patient.alive
    assert patient.cause_of_death == [line.strip() for line in batch.stderr.splitlines()]


def test_a_timed_scenario_in_batch_equals_the_same_stepped_in_python():
    batch = run_batch(
        "--preset", "3", "--hours", "300", "--interval", "30", "--every", "7",
        "--set", "1=200",
        "--at", "10", "--fluid", "isotonic_saline:1500:3", "--fluid", "potassium_chloride:20:3",
        "--set", "9=80", "--store",
        "--at", "50", "--fluid", "whole_blood:-700:2",
        "--at", "70", "--restore", "--set", "4=75",
        "--at", "250", "--cancel-fluids",
    )
    patient = hydral.Patient(preset=3)
    parts = [patient.run(1, include_start=True).iloc[:1]]
    patient = hydral.Patient(preset=3)
    run = dict(interval_minutes=30, every=7)
    patient["diet_sodium"] = 200
    parts.append(patient.run(10, **run))
    patient.give_fluids({"isotonic_saline": 1500, "potassium_chloride": 20}, hours=3)
    patient["V9"] = 80
    patient.store()
    parts.append(patient.run(40, **run))
    patient.withdraw(700, hours=2)
    parts.append(patient.run(20, **run))
    patient.restore()
    patient[4] = 75
    parts.append(patient.run(180, **run))  # a stretch longer than the program's longest run
    patient.cancel_fluids()
    parts.append(patient.run(50, **run))
    assert_same_table(pd.concat(parts), batch)
