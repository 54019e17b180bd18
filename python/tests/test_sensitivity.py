"""Samples over factor ranges, and Sobol indices against a function whose indices are known and
against a brute-force estimate on the model."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest

import hydral

A, B = 7.0, 0.1


def ishigami(x: pd.DataFrame) -> np.ndarray:
    return np.sin(x.x1) + A * np.sin(x.x2) ** 2 + B * x.x3 ** 4 * np.sin(x.x1)


def ishigami_indices() -> tuple[list[float], list[float]]:
    v1 = 0.5 * (1 + B * np.pi ** 4 / 5) ** 2
    v2 = A ** 2 / 8
    v13 = B ** 2 * np.pi ** 8 * (1 / 18 - 1 / 50)
    variance = v1 + v2 + v13
    return [v1 / variance, v2 / variance, 0.0], [(v1 + v13) / variance, v2 / variance,
                                                v13 / variance]


@pytest.mark.parametrize("estimator", ["jansen", "saltelli"])
def test_the_ishigami_functions_indices_lie_within_their_intervals(estimator):
    ranges = {name: (-np.pi, np.pi) for name in ("x1", "x2", "x3")}
    found = hydral.sensitivity(ranges, "y", 2 ** 13, function=ishigami, estimator=estimator,
                               seed=5, confidence=0.99)
    first, total = ishigami_indices()
    assert list(found.index) == [("y", "x1"), ("y", "x2"), ("y", "x3")]
    for (_, row), s1, st in zip(found.iterrows(), first, total):
        assert row.S1_low <= s1 <= row.S1_high
        assert row.ST_low <= st <= row.ST_high
        assert row.S1_high - row.S1_low < 0.1 and row.ST_high - row.ST_low < 0.1


def test_the_models_indices_agree_with_a_brute_force_estimate():
    ranges = {"contractility_factor": (50.0, 150.0), "arterial_resistance_factor": (70.0, 160.0)}
    found = hydral.sensitivity(ranges, ["V48", "plasma_sodium"], 1024, hours=72, diurnal=False,
                               seed=3)
    # Var(E[Y | one factor]) / Var(Y) over a fine grid of the two factors, uniform in each.
    m = 24
    middles = [low + (high - low) * (np.arange(m) + 0.5) / m for low, high in ranges.values()]
    grid = pd.DataFrame([(a, b) for a in middles[0] for b in middles[1]], columns=list(ranges))
    ends = hydral.population(grid, 72, outcomes=["V48", "plasma_sodium"], diurnal=False)
    for outcome in ("V48", "plasma_sodium"):
        y = ends[outcome].to_numpy(np.float64).reshape(m, m)
        by_first, by_second = y.mean(axis=1).var() / y.var(), y.mean(axis=0).var() / y.var()
        brute = {"contractility_factor": (by_first, 1 - by_second),
                 "arterial_resistance_factor": (by_second, 1 - by_first)}
        for factor, (s1, st) in brute.items():
            row = found.loc[(outcome, factor)]
            assert row.S1_low <= s1 <= row.S1_high, (outcome, factor, s1, row)
            assert row.ST_low <= st <= row.ST_high, (outcome, factor, st, row)


def test_a_grid_takes_both_ends_and_every_combination():
    grid = hydral.sample({"V1": (50, 300), "contractility_factor": (40, 160)}, 3, "grid")
    assert list(grid.columns) == ["V1", "contractility_factor"]
    assert grid.values.tolist() == [[50, 40], [50, 100], [50, 160], [175, 40], [175, 100],
                                    [175, 160], [300, 40], [300, 100], [300, 160]]


@pytest.mark.parametrize("method", ["lhs", "sobol"])
def test_random_samples_fill_their_ranges_evenly_and_repeat_with_their_seed(method):
    ranges = {"V1": (50.0, 300.0), "V4": (40.0, 160.0), "V5": (70.0, 160.0)}
    points = hydral.sample(ranges, 64, method, seed=11)
    assert points.shape == (64, 3)
    for column, (low, high) in ranges.items():
        bins = np.floor((points[column] - low) / (high - low) * 8).astype(int)
        assert sorted(bins.value_counts().to_dict().items()) == [(b, 8) for b in range(8)]
    pd.testing.assert_frame_equal(points, hydral.sample(ranges, 64, method, seed=11))
    assert not points.equals(hydral.sample(ranges, 64, method, seed=12))
    # A population takes the sample as it is.
    assert len(hydral.population(points.head(4), 2, outcomes=["V48"])) == 4


@pytest.mark.parametrize(
    "call, error, names",
    [
        (lambda: hydral.sample({"V6": (0, 31)}, 4), ValueError, "between 0 and 30"),
        (lambda: hydral.sample({"V1": (300, 50)}, 4), ValueError, "below the highest"),
        (lambda: hydral.sample({"V1": 300}, 4), TypeError, "a range is"),
        (lambda: hydral.sample({"V1": (1, 2), 1: (1, 2)}, 4), ValueError, "each variable once"),
        (lambda: hydral.sample({"V1": (1, 2)}, 6, "sobol"), ValueError, "power of two"),
        (lambda: hydral.sample({"V1": (1, 2)}, 4, "random"), ValueError, "the method"),
        (lambda: hydral.sample({"V1": (1, 2)}, 0), ValueError, "1 or more"),
        (lambda: hydral.sensitivity({"V1": (1, 2)}, "V48", 8, estimator="sobol", hours=1),
         ValueError, "the estimator"),
        (lambda: hydral.sensitivity({"V1": (1, 2)}, "V48", 8, confidence=1.0, hours=1),
         ValueError, "confidence"),
        (lambda: hydral.sensitivity({"V1": (1, 2)}, None, 8, hours=1), TypeError,
         "needs the outcomes"),
    ],
)
def test_bad_samples_and_analyses_are_refused(call, error, names):
    with pytest.raises(error, match=names):
        call()
