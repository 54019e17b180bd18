"""Cohorts with per-patient scenarios: the same answers as the patients stepped one by one, and
the same to the bit on threads, on a Dask cluster and as a Dask DataFrame."""

from __future__ import annotations

import dataclasses

import numpy as np
import pandas as pd
import pytest

import hydral

S = hydral.Scenario


@pytest.fixture(scope="module")
def cohort() -> pd.DataFrame:
    # Start values for six patients, and a scenario of each's own: a haemorrhage of its own size,
    # then a restore for some; patient "weak" dies of a heart without contractility.
    frame = pd.DataFrame(
        {"diet_sodium": [140.0, 300.0, 50.0, 140.0, 600.0, 140.0],
         "contractility_factor": [100.0, 80.0, 120.0, 0.0, 60.0, 100.0]},
        index=pd.Index(["a", "b", "c", "weak", "e", "f"], name="who"),
    )
    frame["bleed"] = [0.0, 500.0, 1500.0, 0.0, 2500.0, 1000.0]
    return frame


def scenario_of(row: pd.Series) -> hydral.Scenario:
    scenario = S(hours=36, interval_minutes=30, every=3).store(0)
    scenario = scenario.withdraw(6, float(row["bleed"]), hours=2)
    if row["bleed"] > 1200:
        scenario = scenario.restore(20).fluid(20, "isotonic_saline", 1000, hours=4)
    return scenario


ASK = dict(outcomes=["mean_arterial_pressure", "V32"], summaries=["V48", "plasma_potassium"],
           events={"hypotension": ("V48", "<", 75.0), "hypernatraemia": (32, ">=", 145.0)},
           death=True)


def by_hand(start: pd.Series, scenario: hydral.Scenario) -> tuple[hydral.Patient, pd.DataFrame]:
    # The start values first, as the cohort sets them: at hour 0, before the scenario's actions.
    codes = hydral.variables.set_index("key")["code"]
    sets = tuple(hydral.Set(0, int(codes[key]), float(np.float32(value)))
                 for key, value in start.items())
    ordered = dataclasses.replace(scenario, actions=sets + scenario.actions)
    patient = scenario.patient()
    return patient, patient.run_scenario(ordered, include_start=False, status=True)


def test_a_cohort_is_its_patients_run_one_by_one(cohort):
    starts = cohort[["diet_sodium", "contractility_factor"]]
    table, courses = hydral.population(starts, scenarios=lambda row: scenario_of(
        cohort.loc[row.name]), courses=["V48", "V34"], max_workers=2, chunk_size=2, **ASK)
    assert not table.loc["weak", "alive"] and np.isfinite(table.loc["weak", "died_at"])
    for label in cohort.index:
        patient, rows = by_hand(starts.loc[label], scenario_of(cohort.loc[label]))
        got = table.loc[label]
        assert got["mean_arterial_pressure"] == patient[48] and got["V32"] == patient[32]
        assert got["alive"] == patient.alive and got["hours"] == patient.hours
        assert got["status"] == rows["status"].iloc[-1]
        for label_, code in (("V48", "V48"), ("plasma_potassium", "V34")):
            assert got[f"{label_}_min"] == rows[code].min()
            assert got[f"{label_}_max"] == rows[code].max()
            assert got[f"{label_}_mean"] == np.mean(rows[code].to_numpy(np.float64))
        for name, holds in (("hypotension", rows["V48"] < 75.0),
                            ("hypernatraemia", rows["V32"] >= 145.0)):
            expected = rows.index[holds.to_numpy()].min() if holds.any() else np.nan
            np.testing.assert_equal(got[name], expected)
        died = rows.index[(rows["status"] == 2).to_numpy()]
        np.testing.assert_equal(got["died_at"], died.min() if len(died) else np.nan)
        if len(died):
            assert got["cause_of_death"] != ""
        course = courses.loc[label]
        np.testing.assert_array_equal(course["hours"].to_numpy(), rows.index.to_numpy())
        np.testing.assert_array_equal(course[["V48", "V34"]].to_numpy().view(np.uint32),
                                      rows[["V48", "V34"]].to_numpy().view(np.uint32))


def test_a_column_of_scenarios_and_a_function_of_the_row_are_the_same(cohort):
    starts = cohort[["diet_sodium"]]
    column = pd.Series([scenario_of(cohort.loc[i]) for i in cohort.index], index=cohort.index)
    by_column = hydral.population(starts, scenarios=column, **ASK)
    by_function = hydral.population(starts, scenarios=lambda row: scenario_of(cohort.loc[row.name]),
                                    **ASK)
    pd.testing.assert_frame_equal(by_column, by_function)


def test_without_a_scenario_the_death_is_that_of_the_plain_run():
    table = hydral.population({"V4": [0.0, 100.0]}, 24, outcomes=["V34"], diurnal=False,
                              death=True)
    patient = hydral.Patient(diurnal=False)
    patient[4] = 0
    patient.run(24)
    assert table["status"].tolist() == [2, 1]
    assert table.loc[0, "died_at"] == patient.hours == 7.0
    assert table.loc[0, "cause_of_death"] == "; ".join(patient.cause_of_death)
    assert table.loc[1, "cause_of_death"] == "" and np.isnan(table.loc[1, "died_at"])


def test_the_courses_as_an_xarray_dataset_are_the_long_frame(cohort):
    xr = pytest.importorskip("xarray")
    starts = cohort[["contractility_factor"]]
    _, frame = hydral.population(starts, 12, courses=["V48", "V56"], include_start=True)
    _, data = hydral.population(starts, 12, courses=["V48", "V56"], include_start=True,
                                courses_as="xarray")
    assert isinstance(data, xr.Dataset)
    assert dict(data["value"].sizes) == {"patient": 6, "time": 13, "variable": 2}
    for label in cohort.index:
        rows = frame.loc[label]
        values = data["value"].sel(patient=label).to_numpy()
        np.testing.assert_array_equal(values[:len(rows)], rows[["V48", "V56"]].to_numpy())
        assert np.isnan(values[len(rows):]).all()
        np.testing.assert_array_equal(data["hours"].sel(patient=label).to_numpy()[:len(rows)],
                                      rows["hours"].to_numpy())
    assert frame.loc["a", "hours"].iloc[0] == 6.0  # the start row
    # The patient who dies early is padded after its death.
    weak = data["value"].sel(patient="weak", variable="V48").to_numpy()
    assert np.isnan(weak[-1]) and not np.isnan(weak[0])


def test_threads_a_cluster_and_a_dask_dataframe_agree_to_the_bit(cohort, tmp_path):
    distributed = pytest.importorskip("distributed")
    starts = cohort[["diet_sodium", "contractility_factor"]]
    scenarios = [scenario_of(cohort.loc[i]) for i in cohort.index]
    ask = dict(scenarios=scenarios, chunk_size=2, **ASK)
    table, courses = hydral.population(starts, courses=True, **ask)
    lazy = hydral.population_dask(starts, **ask)
    assert lazy.npartitions == 3
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, local_directory=str(tmp_path)) as cluster:
        with distributed.Client(cluster) as client:
            on_dask, dask_courses = hydral.population(starts, courses=True, client=client, **ask)
            from_dask_frame = lazy.compute()
    for other in (on_dask, from_dask_frame):
        pd.testing.assert_frame_equal(other, table)
        numbers = table.select_dtypes("number").columns
        np.testing.assert_array_equal(other[numbers].to_numpy(np.float64).view(np.uint64),
                                      table[numbers].to_numpy(np.float64).view(np.uint64))
    pd.testing.assert_frame_equal(dask_courses, courses)


@pytest.mark.parametrize(
    "options, error, names",
    [
        ({"hours": 24, "scenarios": S()}, ValueError, "without scenarios only"),
        ({"scenarios": S(), "preset": 2}, ValueError, "without scenarios only"),
        ({}, TypeError, "needs the hours"),
        ({"scenarios": [S()]}, ValueError, "one scenario per patient: 1 for 2"),
        ({"scenarios": [S(), "store"]}, TypeError, "patient 1: not a hydral.Scenario"),
        ({"hours": 24, "events": {"low": ("V48", "=", 70)}}, ValueError, "the comparison"),
        ({"hours": 24, "events": {"low": "V48 < 70"}}, TypeError, "a condition is"),
        ({"hours": 24, "summaries": ["V999"]}, ValueError, "no variable"),
        ({"hours": 24, "courses": [48], "courses_as": "zarr"}, ValueError, "courses_as"),
    ],
)
def test_bad_cohorts_are_refused_before_anything_runs(options, error, names):
    with pytest.raises(error, match=names):
        hydral.population({"V4": [60.0, 70.0]}, **options)


def test_a_scenario_past_the_clocks_last_day_names_its_patient():
    with pytest.raises(ValueError, match="patient 1: .*past day 32767"):
        hydral.population(None, scenarios=[S(hours=10), S(hours=786405)])
