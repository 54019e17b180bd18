"""Many patients at once: one per row of a table of parameter sets, on threads or on Dask."""

from __future__ import annotations

import math
import os
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Callable, Optional, Sequence

import numpy as np
import pandas as pd

from . import _core
from ._catalogue import VariableKey, code_of, is_whole_number, number
from ._patient import Patient

# Every worker gets a few chunks, so one slow chunk does not hold up the rest.
_CHUNKS_PER_WORKER = 4


def _run_chunk(
    start: bytes,
    codes: list[int],
    parameters: np.ndarray,
    hours: int,
    minutes: int,
    outcomes: list[int],
    stop: Optional[_core.StopRequest] = None,
) -> tuple[np.ndarray, np.ndarray, np.ndarray]:
    # The same function on a thread and on a Dask worker, fed the same bytes and float32 values:
    # so the same results to the bit either way. The model runs without the interpreter lock.
    return _core.run_population(_core.Simulation.load(start), codes, parameters, hours, minutes,
                                outcomes, stop)


def _optional_count(value: object, what: str, unit: str) -> Optional[int]:
    if value is None:
        return None
    if not is_whole_number(value):
        raise TypeError(f"{what} is None or a whole number of {unit}, not {value!r}")
    if int(value) < 1:  # type: ignore[call-overload]
        raise ValueError(
            f"{what} must be a whole number of {unit}, 1 or more (None for the default), not {value}"
        )
    return int(value)  # type: ignore[call-overload]


def _on_threads(workers: int, pieces: list[slice], run: Callable[..., Any]) -> list:
    # Control-C reaches the thread that waits here: the chunks not yet started are dropped, the
    # running ones stop after their present patient, and the interrupt goes on up.
    stop = _core.StopRequest()
    with ThreadPoolExecutor(max_workers=workers) as pool:
        futures = [pool.submit(run, rows, stop) for rows in pieces]
        try:
            return [future.result() for future in futures]
        except BaseException:
            stop.set()
            pool.shutdown(wait=True, cancel_futures=True)
            raise


def _on_cluster(client: Any, futures: list) -> list:
    try:
        return client.gather(futures)
    except BaseException:
        # The tasks that have not run are cancelled; a running one finishes on its worker.
        client.cancel(futures)
        raise


def _chunks(count: int, workers: int, chunk_size: Optional[int]) -> list[slice]:
    size = chunk_size or max(1, math.ceil(count / (workers * _CHUNKS_PER_WORKER)))
    return [slice(first, min(first + size, count)) for first in range(0, count, size)]


def _outcome_labels(outcomes: Optional[Sequence[VariableKey]]) -> tuple[list[int], list[str]]:
    if outcomes is None:
        codes = list(range(1, _core.VARIABLE_COUNT + 1))
        return codes, [f"V{code}" for code in codes]
    if isinstance(outcomes, (str, int)):
        outcomes = [outcomes]
    codes = [code_of(outcome) for outcome in outcomes]
    labels = [outcome if isinstance(outcome, str) else f"V{code}"
              for outcome, code in zip(outcomes, codes)]
    if len(set(labels)) != len(labels):
        raise ValueError(f"each outcome once: {list(outcomes)!r}")
    return codes, labels


def population(
    parameters: Any,
    hours: int,
    *,
    outcomes: Optional[Sequence[VariableKey]] = None,
    interval_minutes: int = 60,
    diurnal: bool = True,
    preset: Optional[int] = None,
    client: Any = None,
    max_workers: Optional[int] = None,
    chunk_size: Optional[int] = None,
) -> pd.DataFrame:
    """Runs one patient for each row of `parameters` and returns the chosen outcomes at the end.

    Each patient is the same start patient (``Patient(diurnal, preset)``) with the values of its
    row set, as ``Patient.set`` sets them, then run for `hours` at `interval_minutes`.

    Args:
        parameters: a DataFrame (or anything ``pandas.DataFrame`` takes) with one column per
            variable, named by code, "V<code>", key or catalogue name; one row per patient.
            Every value is checked against the variable's limits before anything runs.
        hours: whole hours to run each patient.
        outcomes: the variables to report (default: all 120).
        interval_minutes: the iteration interval, whole minutes 5..120.
        diurnal, preset: the start patient, as for ``Patient``.
        client: a ``distributed.Client`` to run the chunks on its cluster; by default they run
            on threads of this process.
        max_workers: threads to use without a client, 1 or more (default: one per core).
        chunk_size: patients per task, 1 or more (default: a few tasks per worker).

    Returns:
        One row per patient, with the index of `parameters`: the outcome columns (labelled as
        given, or "V<code>" for codes) at the end of the run or at death, ``alive`` and ``hours``
        (the clock, in hours since 00:00 of day 1, when the patient's run ended). The same numbers
        to the bit on threads and on any cluster.

    Control-C (KeyboardInterrupt) stops a population on threads within a patient's run: every
    thread finishes the patient it is running and the rest are not run. With a client, the tasks
    that have not started are cancelled and the running ones finish on their workers. Nothing is
    returned either way.
    """
    max_workers = _optional_count(max_workers, "max_workers", "threads")
    chunk_size = _optional_count(chunk_size, "chunk_size", "patients")
    frame = pd.DataFrame(parameters)
    codes = [code_of(column) for column in frame.columns]
    if len(set(codes)) != len(codes):
        raise ValueError(f"each variable in one column only: {list(frame.columns)!r}")
    for column in frame.columns:
        if not pd.api.types.is_numeric_dtype(frame[column]) or pd.api.types.is_bool_dtype(
            frame[column]
        ):
            raise TypeError(f"column {column!r} holds {frame[column].dtype}, not numbers")
    values = np.ascontiguousarray(frame.to_numpy(dtype=np.float64).astype(np.float32))
    _core.check_population(codes, values, [str(label) for label in frame.index])
    run = (number(hours, "hours"), number(interval_minutes, "interval_minutes"))
    _core.check_run(run[0], run[1], 1.0)
    outcome_codes, labels = _outcome_labels(outcomes)

    start = Patient(diurnal, preset).save()
    args = (int(run[0]), int(run[1]), outcome_codes)
    if client is None:
        workers = max_workers or os.cpu_count() or 1
        pieces = _chunks(len(frame), workers, chunk_size)
        results = _on_threads(workers, pieces,
                              lambda rows, stop: _run_chunk(start, codes, values[rows], *args, stop))
    else:
        workers = max(1, sum(client.nthreads().values()))
        pieces = _chunks(len(frame), workers, chunk_size)
        futures = client.map(_run_chunk, [start] * len(pieces), [codes] * len(pieces),
                             [values[rows] for rows in pieces], *[[a] * len(pieces) for a in args],
                             pure=False)
        results = _on_cluster(client, futures)

    shape = (0, len(outcome_codes))
    table = np.concatenate([r[0] for r in results]) if results else np.empty(shape, np.float32)
    out = pd.DataFrame(table, index=frame.index, columns=labels)
    out["alive"] = np.concatenate([r[1] for r in results]) if results else np.empty(0, bool)
    out["hours"] = np.concatenate([r[2] for r in results]) if results else np.empty(0)
    return out
