"""Populations: the same table on threads, on a Dask cluster and patient by patient."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest

import hydral


@pytest.fixture(scope="module")
def grid() -> pd.DataFrame:
    # A dose-response grid with a random scatter over a third factor, one fixed seed.
    rng = np.random.default_rng(12)
    sodium, contractility = np.meshgrid([50.0, 140.0, 400.0, 900.0], [30.0, 60.0, 100.0, 150.0])
    frame = pd.DataFrame({"diet_sodium": sodium.ravel(), "V4": contractility.ravel()})
    frame["arterial_resistance_factor"] = rng.uniform(60.0, 180.0, len(frame))
    frame.index = [f"p{i}" for i in range(len(frame))]
    return frame


OUTCOMES = ["mean_arterial_pressure", 32, "V34"]


def test_a_population_is_its_patients_run_one_by_one(grid):
    table = hydral.population(grid, 48, outcomes=OUTCOMES, interval_minutes=30, max_workers=3)
    assert list(table.columns) == ["mean_arterial_pressure", "V32", "V34", "alive", "hours"]
    assert list(table.index) == list(grid.index)
    for label in ["p0", "p7", "p15"]:
        patient = hydral.Patient()
        patient.set(grid.loc[label].to_dict())
        patient.run(48, interval_minutes=30)
        expected = [patient[48], patient[32], patient[34]]
        assert table.loc[label, OUTCOMES[:1] + ["V32", "V34"]].tolist() == expected
        assert table.loc[label, "alive"] == patient.alive
        assert table.loc[label, "hours"] == patient.hours


def test_threads_and_a_dask_cluster_give_the_same_table(grid, tmp_path):
    distributed = pytest.importorskip("distributed")
    on_threads = hydral.population(grid, 72, preset=2, chunk_size=3)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, local_directory=str(tmp_path)) as cluster:
        with distributed.Client(cluster) as client:
            on_dask = hydral.population(grid, 72, preset=2, client=client, chunk_size=3)
    pd.testing.assert_frame_equal(on_dask, on_threads)
    np.testing.assert_array_equal(on_dask.filter(like="V").to_numpy().view(np.uint32),
                                  on_threads.filter(like="V").to_numpy().view(np.uint32))


def test_a_death_is_reported_with_its_hour(grid):
    table = hydral.population({"V4": [0.0, 100.0]}, 24, outcomes=["V34"], diurnal=False)
    assert table["alive"].tolist() == [False, True]
    assert table["hours"].tolist() == [7.0, 30.0]
    assert table.loc[0, "V34"] == np.float32(0.5)  # as the death check leaves it


@pytest.mark.parametrize(
    "parameters, error, names",
    [
        ({"V6": [10.0, 31.0]}, ValueError, "patient 1: V6 must be a number between 0 and 30"),
        ({"V6": [10.0, np.nan]}, ValueError, "between 0 and 30"),
        ({"blood_type": [1.0]}, ValueError, "no variable 'blood_type'"),
        ({"V4": ["high"]}, TypeError, "not numbers"),
        ({"V4": [60.0], "contractility_factor": [70.0]}, ValueError, "one column only"),
    ],
)
def test_bad_parameters_are_refused_before_anything_runs(parameters, error, names):
    with pytest.raises(error, match=names):
        hydral.population(parameters, 24)


@pytest.mark.parametrize(
    "options, error, names",
    [
        ({"hours": 2.5}, ValueError, "whole number of hours"),
        ({"outcomes": [121]}, ValueError, "between 1 and 120"),
        ({"chunk_size": -1}, ValueError, "chunk_size must be a whole number of patients, 1 or more"),
        ({"chunk_size": 0}, ValueError, "chunk_size must be a whole number of patients, 1 or more"),
        ({"chunk_size": 2.0}, TypeError, "chunk_size is None or a whole number of patients"),
        ({"max_workers": 0}, ValueError, "max_workers must be a whole number of threads, 1 or more"),
        ({"max_workers": True}, TypeError, "max_workers is None or a whole number of threads"),
        ({"diurnal": "no"}, TypeError, "diurnal is True or False"),
    ],
)
def test_bad_runs_and_options_are_refused(options, error, names):
    with pytest.raises(error, match=names):
        hydral.population({"V4": [60.0, 70.0]}, **{"hours": 24, **options})
