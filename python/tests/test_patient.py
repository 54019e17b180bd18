"""A patient from Python: its variables, fluids, store and restore, runs and bad input."""

from __future__ import annotations

import math

import numpy as np
import pandas as pd
import pytest

import hydral


@pytest.fixture
def patient() -> hydral.Patient:
    return hydral.Patient()


def test_a_variable_is_named_by_code_label_key_or_catalogue_name(patient):
    names = [48, "V48", "v48", "mean_arterial_pressure", "Systemic arterial blood pressure (mean)",
             np.int64(48)]
    assert len({patient[name] for name in names}) == 1
    patient["contractility_factor"] = 60
    assert patient[4] == 60.0
    assert patient.state[3] == np.float32(60.0)


def test_the_variables_frame_describes_every_code():
    variables = hydral.variables
    assert list(variables.index[:2]) == ["V1", "V2"] and len(variables) == 120
    row = variables.loc["V17"]
    assert (row.key, row.unit, row.si_unit, row.kind) == ("total_urea_mass", "mg", "mmol", "FS")
    assert (row.lowest, row.highest) == (0, 16000)
    assert variables.loc["V48", "steady_reference"] == np.float32(93.0459)
    assert sorted(variables.kind.unique()) == sorted(["F", "F*", "FS", "S", "D", "T", "P", "C",
                                                      "K", "X"])
    variables.loc["V1", "name"] = "edited"  # a copy: the next one is whole again
    assert hydral.variables.loc["V1", "name"] == "Diet: sodium intake"


@pytest.mark.parametrize(
    "attempt, error, names",
    [
        (lambda p: p.__setitem__(6, 31), ValueError, "V6 must be a number between 0 and 30"),
        (lambda p: p.__setitem__("V13", -50.5), ValueError, "between -50 and 300"),
        (lambda p: p.__setitem__(48, math.nan), ValueError, "between -100 and 16000"),
        (lambda p: p.__setitem__(48, math.inf), ValueError, "between -100 and 16000"),
        (lambda p: p.__setitem__(0, 1), ValueError, "between 1 and 120"),
        (lambda p: p.__setitem__("no_such_thing", 1), ValueError, "no variable 'no_such_thing'"),
        (lambda p: p.__setitem__("Spare", 1), ValueError, "no variable 'Spare'"),
        (lambda p: p.__setitem__(4.0, 1), TypeError, "an int or a str"),
        (lambda p: p.__setitem__(4, "60"), TypeError, "takes a number"),
        (lambda p: p.__setitem__(4, True), TypeError, "takes a number"),
        (lambda p: p.set({1: 200, 6: 31}), ValueError, "V6 must be"),
        (lambda p: p.set({4: 50, "V4": 60}), ValueError,
         "two values for one variable: 4 and 'V4' both name V4"),
        (lambda p: p.set(pd.Series([50.0, 60.0], index=["V4", "contractility_factor"])),
         ValueError, "two values for one variable"),
        (lambda p: p.set([(4, 50)]), TypeError, "a dict or a pandas Series), not list"),
        (lambda p: p.run(24, include_start="no"), TypeError, "include_start is True or False"),
        (lambda p: p.run(24, include_start=1), TypeError, "include_start is True or False"),
        (lambda p: p.give_fluid("lemonade", 100, 1), ValueError, "no fluid 'lemonade'"),
        (lambda p: p.give_fluid(12, 100, 1), ValueError, "between 1 and 11"),
        (lambda p: p.give_fluid("isotonic_saline", 32001, 1), ValueError,
         "between -32000 and 32000"),
        (lambda p: p.give_fluid("isotonic_saline", 100, 49), ValueError, "between 0 and 48"),
        (lambda p: p.give_fluid("isotonic_saline", 100, -1), ValueError, "between 0 and 48"),
        (lambda p: p.give_fluid(None, 100, 1), TypeError, "an int or a str"),
        (lambda p: p.give_fluids({}, 1), ValueError, "between 1 and 10 fluids"),
        (lambda p: p.withdraw(-5, 1), ValueError, "between 0 and 32000"),
        (lambda p: p.run(0), ValueError, "whole number of hours between 1 and 786408"),
        (lambda p: p.run(2.5), ValueError, "whole number of hours"),
        (lambda p: p.run(-24), ValueError, "whole number of hours"),
        (lambda p: p.run(24, 7.5), ValueError, "whole number of minutes between 5 and 120"),
        (lambda p: p.run(24, 4), ValueError, "between 5 and 120"),
        (lambda p: p.run(24, every=0), ValueError, "every must be a whole number"),
        (lambda p: p.run(24, every=1.5), ValueError, "every must be a whole number"),
        (lambda p: p.run("24"), TypeError, "takes a number"),
    ],
)
def test_bad_input_is_refused_naming_the_bounds_and_changes_nothing(patient, attempt, error,
                                                                     names):
    before = patient.save()
    with pytest.raises(error, match=names.replace("(", r"\(").replace(")", r"\)")):
        attempt(patient)
    assert patient.save() == before


def test_a_series_sets_the_variables_its_index_names(patient):
    # A row of a population's parameters, with the dtypes such a table has.
    draws = pd.DataFrame({"contractility_factor": [60, 80], "V1": [300.5, 10.0]})
    patient.set(draws.iloc[0])
    assert (patient["V4"], patient["V1"]) == (60.0, 300.5)
    patient.set(pd.Series({6: np.float32(12.0)}))
    assert patient[6] == 12.0


def test_whole_numbers_given_as_floats_are_whole(patient):
    assert len(patient.run(2.0, interval_minutes=30.0, every=2.0)) == 2


def test_a_run_is_a_table_of_the_clock_and_every_code(patient):
    table = patient.run(300, every=100, include_start=True)
    # 06:00 + 300 h is day 13, 18:00: more than 240 hours, in two of the program's runs.
    assert list(table.index) == [6.0, 106.0, 206.0, 306.0]
    assert table.index.name == "hours"
    assert list(table.columns[[0, 47, 119]]) == ["V1", "V48", "V120"]
    assert patient.clock == (13, 18, 0) and patient.hours == 306.0
    np.testing.assert_array_equal(table.iloc[-1].to_numpy(), patient.state)


def test_the_state_is_a_copy(patient):
    state = patient.state
    assert state.dtype == np.float32 and state.shape == (120,)
    state[47] = 0.0
    assert patient[48] != 0.0


def test_fluids_are_ordered_as_in_the_program(patient):
    patient.give_fluids({"isotonic_saline": 1000, "dextrose": 1000}, hours=4)
    assert (patient[117], patient[42], patient[114], patient[116]) == (2000.0, 154.0, 500.0, 5.0)
    water = patient["total_body_water"]
    patient.run(4)
    assert patient[115] == 0.0 and patient["total_body_water"] > water + 1.0

    patient.withdraw(500, hours=10)  # whole blood
    assert (patient[117], patient[118], patient[114]) == (-500.0, -225.0, -50.0)
    patient.cancel_fluids()
    assert (patient[117], patient[114]) == (0.0, 0.0)


def test_a_death_names_its_causes_and_a_restore_revives(patient):
    patient.store()
    patient["contractility_factor"] = 0
    table = patient.run(24)
    assert len(table) == 1 and not patient.alive
    assert patient.cause_of_death == ["Necropsy showed severe heart disease"]
    patient.restore()
    assert patient.alive and patient.cause_of_death is None
    assert patient[4] == 100.0 and patient.clock == (1, 6, 0)


def test_a_preset_starts_at_day_one_morning():
    for preset in hydral.PRESETS:
        assert hydral.Patient(preset=preset).clock == (1, 6, 0)
    assert hydral.Patient(preset=1)["glomerular_function"] == np.float32(0.0001)
    with pytest.raises(ValueError, match="between 1 and 4"):
        hydral.Patient(preset=5)
    with pytest.raises(TypeError):
        hydral.Patient(diurnal="yes")
