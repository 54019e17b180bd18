"""Sampling over factor ranges, and variance-based (Sobol) sensitivity indices."""

from __future__ import annotations

import itertools
from typing import Any, Callable, Mapping, Optional, SupportsInt, cast

import numpy as np
from numpy.typing import NDArray
import pandas as pd

from . import _core
from ._catalogue import code_of, is_whole_number, number

#: Each factor's range, (lowest, highest), by the factor's name.
Ranges = Mapping[Any, "tuple[float, float]"]
_METHODS = ("grid", "lhs", "sobol")
_ESTIMATORS = ("jansen", "saltelli")


def _count(value: object, what: str) -> int:
    if not is_whole_number(value) or int(cast(SupportsInt, value)) < 1:
        raise ValueError(f"{what} must be a whole number, 1 or more, not {value!r}")
    return int(cast(SupportsInt, value))


def _ranges(factors: Ranges, variables: bool) -> tuple[list[Any], NDArray[Any], NDArray[Any]]:
    if not isinstance(factors, Mapping) or not factors:
        raise TypeError("factors maps each factor to its range (lowest, highest)")
    names, lows, highs = [], [], []
    for name, bounds in factors.items():
        if not (isinstance(bounds, (tuple, list)) and len(bounds) == 2):
            raise TypeError(f"factor {name!r}: a range is (lowest, highest), not {bounds!r}")
        low, high = (number(b, f"the range of {name!r}") for b in bounds)
        if not low < high:
            raise ValueError(f"factor {name!r}: the lowest value must lie below the highest, "
                             f"not {low} and {high}")
        if variables:
            code = code_of(name)
            for value in (low, high):
                _core.check_variable(code, value)
        names.append(name)
        lows.append(low)
        highs.append(high)
    if variables and len({code_of(n) for n in names}) != len(names):
        raise ValueError(f"each variable once: {names!r}")
    return names, np.array(lows), np.array(highs)


def _unit_points(method: str, n: int, dimensions: int, seed: Optional[int]) -> NDArray[Any]:
    from scipy.stats import qmc

    if method == "lhs":
        return np.asarray(qmc.LatinHypercube(d=dimensions, seed=seed).random(n))
    # A power of two keeps the Sobol sequence balanced; scipy warns for any other count.
    if n & (n - 1):
        raise ValueError(f"a Sobol sample has a power of two points, not {n}")
    return np.asarray(qmc.Sobol(d=dimensions, scramble=True, seed=seed).random(n))


def sample(factors: Ranges, n: int, method: str = "sobol", *,
           seed: Optional[int] = None) -> pd.DataFrame:
    """Points over the factors' ranges, one row each, one column per factor as named.

    Args:
        factors: each variable (code, "V<code>", key or name) mapped to its range
            (lowest, highest), both within the variable's change limits.
        n: for "grid", the points along each factor (n ** factors rows, both ends included);
            for "lhs" (a Latin hypercube) and "sobol" (a scrambled Sobol sequence, n a power of
            two) the rows.
        method: "grid", "lhs" or "sobol".
        seed: the seed of the random scramble or hypercube; the same seed, the same points.

    The table is what ``hydral.population`` takes as its parameters.
    """
    if method not in _METHODS:
        raise ValueError(f"the method is one of {', '.join(_METHODS)}, not {method!r}")
    count = _count(n, "n")
    names, lows, highs = _ranges(factors, variables=True)
    if method == "grid":
        axes = [np.linspace(low, high, count) for low, high in zip(lows, highs)]
        return pd.DataFrame(list(itertools.product(*axes)), columns=names)
    points = lows + _unit_points(method, count, len(names), seed) * (highs - lows)
    return pd.DataFrame(points, columns=names)


def _indices(f_a: NDArray[Any], f_b: NDArray[Any], f_ab: NDArray[Any], estimator: str
             ) -> tuple[NDArray[Any], NDArray[Any]]:
    # f_a, f_b: (N, outcomes); f_ab: (factors, N, outcomes). The variance of all 2N base runs.
    variance = np.var(np.concatenate([f_a, f_b]), axis=0)
    if estimator == "jansen":
        first = variance - 0.5 * np.mean((f_b - f_ab) ** 2, axis=1)
        total = 0.5 * np.mean((f_a - f_ab) ** 2, axis=1)
    else:
        first = np.mean(f_b * (f_ab - f_a), axis=1)
        total = np.mean(f_a * (f_a - f_ab), axis=1)
    with np.errstate(divide="ignore", invalid="ignore"):
        return first / variance, total / variance


def sensitivity(
    factors: Ranges,
    outcomes: Any = None,
    n: int = 1024,
    *,
    function: Optional[Callable[[pd.DataFrame], Any]] = None,
    estimator: str = "jansen",
    bootstrap: int = 200,
    confidence: float = 0.95,
    seed: Optional[int] = None,
    **population_options: Any,
) -> pd.DataFrame:
    """First-order and total Sobol indices of outcomes with respect to factors, in one call.

    Saltelli's scheme: two independent scrambled Sobol samples A and B of `n` rows (a power of
    two) over the factors' ranges, and for each factor the matrix of A with that factor's column
    from B, so n × (factors + 2) runs. Each is a patient of ``hydral.population`` (the
    `outcomes` at its end; `population_options` such as ``hours=72`` or ``scenarios=`` pass on),
    or, given `function`, a row of the table the function turns into outcomes (a DataFrame or
    an array with one column per outcome).

    Args:
        estimator: "jansen" (Jansen's estimators of both indices) or "saltelli" (Saltelli's
            2010 first-order and Sobol and Homma's total estimator).
        bootstrap: resamples of the runs for the confidence intervals (0 for none).
        confidence: the share of the bootstrap distribution within each interval.
        seed: the seed of the samples and of the bootstrap.

    Returns:
        One row per (outcome, factor): ``S1`` and ``ST`` with their intervals ``S1_low``,
        ``S1_high``, ``ST_low``, ``ST_high``.
    """
    from ._population import population

    if estimator not in _ESTIMATORS:
        raise ValueError(f"the estimator is one of {', '.join(_ESTIMATORS)}, not {estimator!r}")
    count = _count(n, "n")
    resamples = 0 if bootstrap == 0 else _count(bootstrap, "bootstrap")
    share = number(confidence, "confidence")
    if not 0.0 < share < 1.0:
        raise ValueError(f"confidence lies between 0 and 1, not {confidence!r}")
    names, lows, highs = _ranges(factors, variables=function is None)
    k = len(names)
    base = np.tile(lows, 2) + _unit_points("sobol", count, 2 * k, seed) * np.tile(highs - lows, 2)
    a, b = base[:, :k], base[:, k:]
    mixed = []
    for i in range(k):
        ab = a.copy()
        ab[:, i] = b[:, i]
        mixed.append(ab)
    points = pd.DataFrame(np.concatenate([a, b, *mixed]), columns=names)

    if function is None:
        if outcomes is None:
            raise TypeError("sensitivity needs the outcomes of the model, or a function")
        labels = [outcomes] if isinstance(outcomes, (str, int)) else list(outcomes)
        table = population(points, outcomes=labels, **population_options)
        values = table[[o if isinstance(o, str) else f"V{code_of(o)}" for o in labels]]
        values = values.to_numpy(np.float64)
    else:
        given = function(points)
        named = list(given.columns) if isinstance(given, pd.DataFrame) else None
        values = np.asarray(given, dtype=np.float64).reshape(len(points), -1)
        labels = named or ([outcomes] if isinstance(outcomes, str) else
                            list(outcomes) if outcomes is not None else
                            [f"y{j}" for j in range(values.shape[1])])
    f_a, f_b = values[:count], values[count:2 * count]
    f_ab = values[2 * count:].reshape(k, count, -1)
    first, total = _indices(f_a, f_b, f_ab, estimator)

    low_q, high_q = (1 - share) / 2, 1 - (1 - share) / 2
    intervals = np.full((4, k, values.shape[1]), np.nan)
    if resamples:
        rng = np.random.default_rng(seed)
        draws = [_indices(f_a[rows], f_b[rows], f_ab[:, rows], estimator)
                 for rows in rng.integers(0, count, (resamples, count))]
        s1 = np.stack([d[0] for d in draws])
        st = np.stack([d[1] for d in draws])
        intervals = np.stack([np.quantile(s1, low_q, axis=0), np.quantile(s1, high_q, axis=0),
                              np.quantile(st, low_q, axis=0), np.quantile(st, high_q, axis=0)])
    rows = pd.MultiIndex.from_product([labels, names], names=["outcome", "factor"])

    def column(table: NDArray[Any]) -> NDArray[Any]:
        return table.T.reshape(-1)  # outcome-major, as the index

    return pd.DataFrame({"S1": column(first), "S1_low": column(intervals[0]),
                         "S1_high": column(intervals[1]), "ST": column(total),
                         "ST_low": column(intervals[2]), "ST_high": column(intervals[3])},
                        index=rows)

