"""Labelled tables: columns by code, key or name, the status, units, SI values and time."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest

import hydral


@pytest.fixture(scope="module")
def runs() -> dict:
    # One run of a patient who dies (no contractility), every way of labelling it.
    def run(**options):
        patient = hydral.Patient(diurnal=False)
        patient[4] = 0
        return patient.run(8, include_start=True, **options)

    return {"plain": run(), "key": run(columns="key"), "name": run(columns="name"),
            "status": run(status=True), "time": run(time="timedelta")}


def test_the_labels_name_the_same_columns(runs):
    plain, key, name = runs["plain"], runs["key"], runs["name"]
    catalogue = hydral.variables
    assert list(plain.columns) == list(catalogue.index)
    assert list(key.columns) == list(catalogue["key"])
    assert name.columns.is_unique
    assert name.columns[47] == "Systemic arterial blood pressure (mean)"
    spares = [label for label in name.columns if label.startswith("Spare")]
    assert spares and all(label.endswith(f"[{code}]") for label, code in
                          zip(spares, catalogue.index[catalogue["name"] == "Spare"]))
    for frame in (key, name):
        np.testing.assert_array_equal(frame.to_numpy().view(np.uint32),
                                      plain.to_numpy().view(np.uint32))
        assert (frame.dtypes == np.float32).all()


def test_the_status_column_is_the_batchs(runs):
    status = runs["status"]["status"]
    assert runs["status"].columns[0] == "status"
    assert status.tolist()[0] == 1 and status.tolist()[-1] == 2
    assert list(runs["plain"].columns) == list(hydral.variables.index)  # unchanged by default


def test_units_and_si_values(runs):
    table = runs["key"]
    catalogue = hydral.variables.set_index("key")
    assert table.attrs["units"]["total_urea_mass"] == "mg"
    si = hydral.to_si(table)
    assert si.attrs["units"]["total_urea_mass"] == "mmol"
    assert si.attrs["units"]["mean_arterial_pressure"] == "mm Hg"
    factor = np.float32(catalogue.loc["total_urea_mass", "si_factor"])
    np.testing.assert_array_equal(si["total_urea_mass"].to_numpy(),
                                  table["total_urea_mass"].to_numpy() * factor)
    assert si["total_urea_mass"].dtype == np.float32
    pd.testing.assert_series_equal(si["mean_arterial_pressure"], table["mean_arterial_pressure"])
    assert table.attrs["units"]["total_urea_mass"] == "mg"  # the original is left as it was
    with pytest.raises(ValueError, match="SI units already"):
        hydral.to_si(si)
    with pytest.raises(ValueError, match="made by hydral"):
        hydral.to_si(pd.DataFrame({"V17": [1.0]}))


def test_a_timedelta_index_counts_the_same_clock(runs):
    hours, time = runs["plain"].index, runs["time"].index
    assert isinstance(time, pd.TimedeltaIndex)
    assert time[0] == pd.Timedelta(hours=6)
    np.testing.assert_array_equal(time / pd.Timedelta(minutes=1), np.rint(hours * 60))
    # Five-minute iterations: minutes that hours as floats cannot hold exactly.
    fine = hydral.Patient().run(1, interval_minutes=5, time="timedelta")
    assert fine.index[0] == pd.Timedelta(hours=6, minutes=5)


def test_a_value_is_the_float_the_model_holds():
    patient = hydral.Patient()
    assert isinstance(patient[48], np.float32)
    assert repr(patient[48]) == "78.79875"


@pytest.mark.parametrize("options, names", [({"columns": "label"}, "columns is"),
                                             ({"time": "days"}, "time is"),
                                             ({"status": 1}, "status is True or False")])
def test_bad_labels_are_refused_before_the_run(options, names):
    patient = hydral.Patient()
    with pytest.raises((ValueError, TypeError), match=names):
        patient.run(2, **options)
    assert patient.hours == 6.0
