"""A scenario in Python and its batch command: the same rows to the bit, both ways round."""

from __future__ import annotations

import numpy as np
import pytest

import hydral
from conftest import batch_failure, run_batch
from test_batch_equality import assert_same_table

S = hydral.Scenario

SCENARIOS = {
    "plain": S(),
    "salt-then-saline-store-restore": (
        S(hours=48, every=6).set(0, "diet_sodium", 300)
        .fluid(12, "isotonic_saline", 1000, hours=4).store(12)
        .restore(24).set(24, {"contractility_factor": 60})
    ),
    "preset-long-stretch-two-fluids": (
        S(hours=300, interval_minutes=30, every=7, preset=3).set(0, "V1", 200)
        .fluids(10, {"isotonic_saline": 1500, "potassium_chloride": 20}, hours=3)
        .set(10, 9, 80).store(10).withdraw(50, 700, hours=2)
        .restore(70).set(70, 4, 75).cancel_fluids(250)
    ),
    # A death ends its stretch only: the restore revives the patient and the run goes on.
    "death-then-restore": (
        S(hours=12, diurnal=False).store(0).set(0, "contractility_factor", 0).restore(6)
    ),
    "fractions-and-a-period-of-zero": (
        S(hours=5, interval_minutes=5, every=12).set(1, "V13", -2.7)
        .fluid(2, "dextrose", 333.3, hours=0).set(5, "V25", 0.1)
    ),
}


@pytest.mark.parametrize("scenario", SCENARIOS.values(), ids=SCENARIOS.keys())
def test_a_scenario_gives_the_rows_of_its_batch_command(scenario):
    args = scenario.to_batch_args()
    batch = run_batch(*args)
    table = scenario.patient().run_scenario(scenario, status=True)
    assert_same_table(table.drop(columns="status"), batch)
    np.testing.assert_array_equal(table["status"].to_numpy(), batch.clock[:, 3])
    # And back: the batch's options read as the same scenario.
    assert hydral.Scenario.from_batch_args(args) == scenario


def test_the_death_scenario_dies_and_comes_back():
    table = hydral.Patient(diurnal=False).run_scenario(SCENARIOS["death-then-restore"],
                                                        status=True)
    assert 2 in table["status"].to_numpy()
    assert table["status"].iloc[-1] == 1


# Batch commands as a tutor types them, read by Python and run by both.
COMMANDS = {
    "keys-codes-labels": ["--hours", "30", "--every", "5", "--set", "diet_sodium=250",
                          "--set", "V9=120", "--at", "6", "--set", "4=60.0", "--set", "v5=1.5e2"],
    "exponents-and-signs": ["--hours", "+2e1", "--interval", "15.0", "--every", "4",
                            "--at", "1e1", "--fluid", "whole_blood:-7e2:+1.5"],
    "actions-given-out-of-order": ["--steady", "--hours", "20", "--at", "12", "--restore",
                                   "--at", "4", "--store", "--fluid", "half strength saline:500:2",
                                   "--at", "12", "--cancel-fluids", "--csv", "-"],
    "a-float-between-two": ["--hours", "2", "--set", "V13=-2.70000004768371582031249"],
}


@pytest.mark.parametrize("args", COMMANDS.values(), ids=COMMANDS.keys())
def test_a_batch_command_read_in_python_gives_its_rows(args):
    scenario = hydral.Scenario.from_batch_args(args)
    table = scenario.patient().run_scenario(scenario)
    batch = run_batch(*[a for a in args if a not in ("--csv", "-")])
    assert_same_table(table, batch)
    assert hydral.Scenario.from_batch_args(scenario.to_batch_args()) == scenario


@pytest.mark.parametrize(
    "args, names",
    [
        (["--set", "sodium=200"], "VARIABLE=VALUE"),
        (["--set", "V0=1"], "VARIABLE=VALUE"),
        (["--set", "6=31"], "between 0 and 30"),
        (["--set", "6=1e-50"], "between 0 and 30"),
        (["--set", "1=nan"], "between 0 and 2000"),
        (["--fluid", "lemonade:100:1"], "the fluid must be a code between 1 and 11"),
        (["--fluid", "saline"], "NAME:ML:HOURS"),
        (["--fluid", "1:100:2", "--fluid", "5:100:4"], "share one period"),
        (["--fluid", "dextrose:100:49"], "between 0 and 48"),
        (["--at", "2.5"], "whole number of hours"),
        (["--at", "25", "--store"], "between 0 and 24, the run's length"),
        (["--hours", "100.000001"], "whole number"),
        (["--interval", "4"], "between 5 and 120"),
        (["--preset", "5"], "between 1 and 4"),
        (["--every", "0"], "whole number"),
        (["--preset", "x"], "between 1 and 4"),
        (["--lemon"], ""),
    ],
)
def test_what_the_batch_refuses_python_refuses(args, names):
    done = batch_failure(*args)
    assert done.returncode == 2
    with pytest.raises(ValueError, match=names.replace("(", r"\(")):
        hydral.Scenario.from_batch_args(args)
    assert names in done.stderr


def test_actions_made_by_hand_hold_the_floats_of_the_model():
    by_hand = S(actions=(hydral.Set(3, 13, -2.7), hydral.Fluid(1, ((2, 0.1),), 1 / 3)))
    assert by_hand == S().fluid(1, 2, 0.1, hours=1 / 3).set(3, "V13", -2.7)
    assert hydral.Scenario.from_batch_args(by_hand.to_batch_args()) == by_hand


def test_run_scenario_runs_from_the_patient_as_it_stands():
    patient = hydral.Patient()
    patient.run(5)
    stepped = patient.copy()
    scenario = S(hours=4, every=2).set(2, "V1", 300)
    table = patient.run_scenario(scenario, include_start=False)
    stepped_rows = [stepped.run(2, every=2)]
    stepped["V1"] = 300
    stepped_rows.append(stepped.run(2, every=2))
    expected = np.concatenate([t.to_numpy() for t in stepped_rows])
    np.testing.assert_array_equal(table.to_numpy().view(np.uint32), expected.view(np.uint32))
    assert patient.hours == stepped.hours == 15.0
    np.testing.assert_array_equal(patient.state, stepped.state)


@pytest.mark.parametrize(
    "build, error",
    [
        (lambda: S(hours=0), ValueError),
        (lambda: S(hours=24).store(25), ValueError),
        (lambda: S().set(0, "V6", 31), ValueError),
        (lambda: S().set(0, "nothing", 1), ValueError),
        (lambda: S().fluid(0, "dextrose", 40000, hours=1), ValueError),
        (lambda: S().fluid(1, "dextrose", 10, hours=1).fluid(1, "dextrose", 10, hours=2),
         ValueError),
        (lambda: S().withdraw(0, -5, hours=1), ValueError),
        (lambda: S().store(1.5), TypeError),
        (lambda: S(preset=7), ValueError),
        (lambda: S(actions=("store",)), TypeError),
        (lambda: S(actions=(hydral.Set(0, 6, 31.0),)), ValueError),
    ],
)
def test_bad_scenarios_are_refused_as_they_are_made(build, error):
    with pytest.raises(error):
        build()


def test_a_scenario_past_the_clocks_last_day_is_refused_before_it_runs():
    patient = hydral.Patient()
    patient.run(786000)
    before = patient.state
    with pytest.raises(ValueError, match="past day 32767"):
        patient.run_scenario(S(hours=500))
    np.testing.assert_array_equal(patient.state, before)
