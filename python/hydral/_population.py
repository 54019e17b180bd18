"""Cohorts: one patient per row of a table of start values, each with its own scenario if given,
on threads or on Dask, summed up as they run."""

from __future__ import annotations

import math
import os
import warnings
from concurrent.futures import FIRST_COMPLETED, ThreadPoolExecutor, wait
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Any, Callable, Mapping, Optional, Sequence, SupportsInt, Union, cast

import numpy as np
from numpy.typing import NDArray
import pandas as pd

from . import _core
from ._catalogue import VariableKey, code_of, is_whole_number, label_units, number, yes_or_no
from ._patient import Patient
from ._progress import Progress
from ._scenario import Scenario

# Every worker gets a few chunks, so one slow chunk does not hold up the rest.
_CHUNKS_PER_WORKER = 4
_COMPARISONS = ("<", "<=", ">", ">=")

if TYPE_CHECKING:
    # A chunk of patients as _run_chunk takes it, and the questions as the native module does.
    _Chunk = tuple[list[bytes], NDArray[Any], list[_core.ScenarioTuple], NDArray[Any], list[int],
                   NDArray[Any]]
    _NativeQuestions = tuple[list[int], list[int], list[tuple[int, str, float]], list[int], bool]

#: A condition on a variable, as (variable, comparison, threshold): ("V48", "<", 70).
Condition = tuple[VariableKey, str, float]
#: Per-patient scenarios: one for all, one per row (a list or a Series), or a function of the row.
Scenarios = Union[Scenario, Sequence[Scenario], "pd.Series", Callable[["pd.Series"], Scenario]]


@dataclass
class _Questions:
    """What is asked of every patient, as codes and labels."""

    ends: list[int]
    end_labels: list[str]
    summed: list[int]
    summed_labels: list[str]
    conditions: list[tuple[int, str, float]]
    condition_names: list[str]
    courses: list[int]
    course_labels: list[str]
    course_start: bool
    death: bool

    def native(self) -> _NativeQuestions:
        return (self.ends, self.summed, self.conditions, self.courses, self.course_start)


@dataclass
class _Cohort:
    """The patients, ready to run: the start patients as bytes, each patient's start and
    scenario, and the values of its row."""

    starts: list[bytes]
    start_of: NDArray[Any]
    scenarios: list[_core.ScenarioTuple]
    scenario_of: NDArray[Any]
    codes: list[int]
    values: NDArray[Any]
    index: pd.Index
    chunks: list[slice] = field(default_factory=list)

    def chunk(self, rows: slice) -> _Chunk:
        """The arguments of one chunk, with only the scenarios it uses."""
        used, scenario_of = np.unique(self.scenario_of[rows], return_inverse=True)
        return (self.starts, self.start_of[rows], [self.scenarios[i] for i in used],
                scenario_of.astype(np.int64), self.codes, self.values[rows])


def _run_chunk(chunk: _Chunk, questions: _NativeQuestions,
               stop: Optional[_core.StopRequest] = None) -> dict[str, Any]:
    # The same function on a thread and on a Dask worker, fed the same bytes and float32 values:
    # so the same results to the bit either way. The model runs without the interpreter lock.
    starts, start_of, scenarios, scenario_of, codes, values = chunk
    return _core.run_cohort([_core.Simulation.load(s) for s in starts], start_of, scenarios,
                            scenario_of, codes, values, *questions, stop)


def _optional_count(value: object, what: str, unit: str) -> Optional[int]:
    if value is None:
        return None
    if not is_whole_number(value):
        raise TypeError(f"{what} is None or a whole number of {unit}, not {value!r}")
    if int(cast(SupportsInt, value)) < 1:
        raise ValueError(
            f"{what} must be a whole number of {unit}, 1 or more (None for the default), not {value}"
        )
    return int(cast(SupportsInt, value))


@dataclass
class _Finished:
    """The answers of the chunks that finished, in the order of their rows, and whether a
    Control-C stopped the rest."""

    pieces: list[slice]
    results: list[dict[str, Any]]
    interrupted: bool = False

    def index(self, index: pd.Index) -> pd.Index:
        """The rows answered: a stopped chunk answers the patients it ran before the stop."""
        rows = [np.arange(p.start, p.start + len(r["status"]))
                for p, r in zip(self.pieces, self.results)]
        return index.take(np.concatenate(rows)) if rows else index[:0]


def _on_threads(workers: int, pieces: list[slice], run: Callable[..., Any],
                bar: Progress) -> _Finished:
    # Control-C reaches the thread that waits here: the chunks not yet started are dropped, the
    # running ones stop after their present patient, and what has been answered is kept.
    stop = _core.StopRequest()
    with ThreadPoolExecutor(max_workers=workers) as pool:
        futures = [pool.submit(run, rows, stop) for rows in pieces]
        interrupted = False
        try:
            waiting = set(futures)
            while waiting:
                done, waiting = wait(waiting, return_when=FIRST_COMPLETED)
                for future in done:
                    bar.advance(len(future.result()["status"]))
        except KeyboardInterrupt:
            interrupted = True
        except BaseException:
            stop.set()
            pool.shutdown(wait=True, cancel_futures=True)
            raise
        if interrupted:
            stop.set()
            pool.shutdown(wait=True, cancel_futures=True)
    kept = [(p, f.result()) for p, f in zip(pieces, futures) if not f.cancelled()]
    return _Finished([p for p, _ in kept], [r for _, r in kept], interrupted)


def _on_cluster(client: Any, pieces: list[slice], futures: list[Any], bar: Progress) -> _Finished:
    from distributed import as_completed

    try:
        for future in as_completed(futures):  # type: ignore[no-untyped-call]
            bar.advance(len(future.result()["status"]))
    except KeyboardInterrupt:
        # The tasks that have not run are cancelled; a running one finishes on its worker, and
        # is not waited for.
        client.cancel([f for f in futures if f.status != "finished"])
        kept = [(p, f) for p, f in zip(pieces, futures) if f.status == "finished"]
        return _Finished([p for p, _ in kept], client.gather([f for _, f in kept]), True)
    except BaseException:
        client.cancel(futures)
        raise
    return _Finished(pieces, client.gather(futures))


def _chunks(count: int, workers: int, chunk_size: Optional[int]) -> list[slice]:
    size = chunk_size or max(1, math.ceil(count / (workers * _CHUNKS_PER_WORKER)))
    return [slice(first, min(first + size, count)) for first in range(0, count, size)]


def _labelled(variables: Optional[Sequence[VariableKey]], default_all: bool
              ) -> tuple[list[int], list[str]]:
    if variables is None:
        codes = list(range(1, _core.VARIABLE_COUNT + 1)) if default_all else []
        return codes, [f"V{code}" for code in codes]
    if isinstance(variables, (str, int)):
        variables = [variables]
    codes = [code_of(variable) for variable in variables]
    labels = [variable if isinstance(variable, str) else f"V{code}"
              for variable, code in zip(variables, codes)]
    if len(set(labels)) != len(labels):
        raise ValueError(f"each variable once: {list(variables)!r}")
    return codes, labels


def _conditions(events: Optional[Mapping[str, Condition]]) -> tuple[list[Any], list[str]]:
    if events is None:
        return [], []
    if not isinstance(events, Mapping):
        raise TypeError("events maps a name to a condition (variable, comparison, threshold)")
    conditions = []
    for name, condition in events.items():
        if not (isinstance(condition, tuple) and len(condition) == 3):
            raise TypeError(f"event {name!r}: a condition is (variable, comparison, threshold), "
                            f"as ('V48', '<', 70), not {condition!r}")
        variable, comparison, threshold = condition
        if comparison not in _COMPARISONS:
            raise ValueError(f"event {name!r}: the comparison is one of {', '.join(_COMPARISONS)}"
                             f", not {comparison!r}")
        value = number(threshold, f"the threshold of event {name!r}")
        conditions.append((code_of(variable), comparison, value))
    return conditions, [str(name) for name in events]


def _parameters(parameters: Any, scenarios: Any) -> tuple[pd.DataFrame, list[int], NDArray[Any]]:
    if parameters is None:
        if isinstance(scenarios, (Scenario, type(None))) or callable(scenarios):
            raise ValueError("without parameters, give one scenario per patient (a list or a "
                             "Series of Scenario)")
        index = scenarios.index if isinstance(scenarios, pd.Series) else None
        frame = pd.DataFrame(index=index if index is not None else pd.RangeIndex(len(scenarios)))
    else:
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
    if not codes:
        values = np.empty((len(frame), 0), np.float32)
    _core.check_population(codes, values, [str(label) for label in frame.index])
    return frame, codes, values


def _scenario_list(frame: pd.DataFrame, scenarios: Any, plain: Callable[[], Scenario]
                   ) -> list[Scenario]:
    if scenarios is None:
        return [plain()] * len(frame)
    if isinstance(scenarios, Scenario):
        return [scenarios] * len(frame)
    if callable(scenarios):
        given = [scenarios(frame.iloc[i]) for i in range(len(frame))]
    else:
        if isinstance(scenarios, pd.Series) and not scenarios.index.equals(frame.index):
            raise ValueError("the Series of scenarios has the index of the parameters")
        given = list(scenarios)
        if len(given) != len(frame):
            raise ValueError(f"one scenario per patient: {len(given)} for {len(frame)} patients")
    for i, scenario in enumerate(given):
        if not isinstance(scenario, Scenario):
            raise TypeError(f"patient {frame.index[i]!r}: not a hydral.Scenario but "
                            f"{type(scenario).__name__}")
    return given


def _cohort(parameters: Any, hours: Any, scenarios: Any, interval_minutes: Any, every: Any,
            diurnal: Any, preset: Any) -> _Cohort:
    if scenarios is not None and any(v is not None for v in (hours, interval_minutes, every,
                                                             diurnal, preset)):
        raise ValueError("the scenarios say how long and how each patient runs, and from which "
                         "patient: give hours, interval_minutes, every, diurnal and preset "
                         "without scenarios only")
    if scenarios is None and hours is None:
        raise TypeError("population needs the hours to run, or scenarios")
    frame, codes, values = _parameters(parameters, scenarios)

    def plain() -> Scenario:
        return Scenario(hours=hours, interval_minutes=60 if interval_minutes is None else
                        interval_minutes, every=1 if every is None else every,
                        diurnal=True if diurnal is None else yes_or_no(diurnal, "diurnal"),
                        preset=preset)

    given = _scenario_list(frame, scenarios, plain)
    subjects: dict[tuple[Any, ...], int] = {}
    natives: dict[Scenario, int] = {}
    start_of = np.empty(len(given), np.int64)
    scenario_of = np.empty(len(given), np.int64)
    for i, scenario in enumerate(given):
        start_of[i] = subjects.setdefault((bool(scenario.diurnal), scenario.preset), len(subjects))
        scenario_of[i] = natives.setdefault(scenario, len(natives))
    starts = {at: Patient(diurnal=d, preset=p) for (d, p), at in subjects.items()}
    # Every scenario's clock judged from its start before anything runs.
    checked: set[tuple[int, int]] = set()
    native_list = [s.as_native() for s in natives]
    for i in range(len(given)):
        pair = (int(start_of[i]), int(scenario_of[i]))
        if pair not in checked:
            checked.add(pair)
            try:
                _core.check_scenario_clock(starts[pair[0]]._simulation, *native_list[pair[1]])
            except ValueError as refusal:
                raise ValueError(f"patient {frame.index[i]!r}: {refusal}") from None
    return _Cohort([starts[i].save() for i in range(len(starts))], start_of, native_list,
                   scenario_of, codes, values, frame.index)


def _questions(outcomes: Any, summaries: Any, events: Any, courses: Any, include_start: Any,
               death: Any) -> _Questions:
    ends, end_labels = _labelled(outcomes, default_all=True)
    summed, summed_labels = _labelled(summaries, default_all=False)
    conditions, names = _conditions(events)
    if courses is True:
        course_codes, course_labels = _labelled(None, default_all=True)
    elif courses is None or courses is False:
        course_codes, course_labels = [], []
    else:
        course_codes, course_labels = _labelled(courses, default_all=False)
    return _Questions(ends, end_labels, summed, summed_labels, conditions, names, course_codes,
                      course_labels, yes_or_no(include_start, "include_start"),
                      yes_or_no(death, "death"))


def _joined(results: list[dict[str, Any]], key: str, empty: NDArray[Any]) -> NDArray[Any]:
    return np.concatenate([r[key] for r in results]) if results else empty


def _outcome_frame(results: list[dict[str, Any]], index: pd.Index, asked: _Questions) -> pd.DataFrame:
    n_end, n_sum, n_cond = len(asked.ends), len(asked.summed), len(asked.conditions)
    ends = _joined(results, "ends", np.empty((0, n_end), np.float32))
    out = pd.DataFrame(ends, index=index, columns=asked.end_labels)
    label_units(out, asked.ends)
    units = dict(out.attrs["units"])
    codes = dict(out.attrs["codes"])
    status = _joined(results, "status", np.empty(0, np.int8))
    out["alive"] = status == 1
    out["hours"] = _joined(results, "hours", np.empty(0))
    if asked.death:
        out["status"] = status
        out["died_at"] = _joined(results, "died_at", np.empty(0))
        out["cause_of_death"] = [c for r in results for c in r["causes"]]
    for what in ("lowest", "highest", "mean"):
        kind = np.float64 if what == "mean" else np.float32
        table = _joined(results, what, np.empty((0, n_sum), kind))
        suffix = {"lowest": "min", "highest": "max", "mean": "mean"}[what]
        for k, (label, code) in enumerate(zip(asked.summed_labels, asked.summed)):
            out[f"{label}_{suffix}"] = table[:, k]
            units[f"{label}_{suffix}"] = _core.catalogue()[code - 1][3]
            if what != "mean":
                codes[f"{label}_{suffix}"] = code
    first = _joined(results, "first_hour", np.empty((0, n_cond)))
    for k, name in enumerate(asked.condition_names):
        out[name] = first[:, k]
    out.attrs["units"], out.attrs["codes"] = units, codes
    return out


def _course_frame(results: list[dict[str, Any]], index: pd.Index, asked: _Questions) -> pd.DataFrame:
    counts = _joined(results, "course_rows", np.empty(0, np.int64))
    patient = np.repeat(np.arange(len(index)), counts)
    step = np.arange(len(patient)) - np.repeat(np.cumsum(counts) - counts, counts)
    values = _joined(results, "course_values", np.empty((0, len(asked.courses)), np.float32))
    rows = pd.MultiIndex.from_arrays([index.take(patient), step],
                                     names=[index.name or "patient", "row"])
    out = pd.DataFrame(values, index=rows, columns=asked.course_labels, copy=False)
    out.insert(0, "status", _joined(results, "course_status", np.empty(0, np.int8)))
    out.insert(0, "hours", _joined(results, "course_hours", np.empty(0)))
    label_units(out, asked.courses)
    return out


def _course_dataset(courses: pd.DataFrame, index: pd.Index, asked: _Questions) -> Any:
    import xarray as xr

    counts = courses.groupby(level=0, sort=False).size().reindex(index, fill_value=0).to_numpy()
    longest = int(counts.max()) if len(counts) else 0
    patient = np.repeat(np.arange(len(index)), counts)
    row = courses.index.get_level_values(1).to_numpy()
    values = np.full((len(index), longest, len(asked.courses)), np.nan, np.float32)
    values[patient, row] = courses[asked.course_labels].to_numpy()
    hours = np.full((len(index), longest), np.nan)
    hours[patient, row] = courses["hours"].to_numpy()
    status = np.zeros((len(index), longest), np.int8)
    status[patient, row] = courses["status"].to_numpy()
    return xr.Dataset(
        {"value": (("patient", "time", "variable"), values),
         "hours": (("patient", "time"), hours),
         "status": (("patient", "time"), status)},
        coords={"patient": index.to_numpy(), "time": np.arange(longest),
                "variable": asked.course_labels},
        attrs={"units": [courses.attrs["units"][label] for label in asked.course_labels]},
    )


def _run(cohort: _Cohort, asked: _Questions, client: Any, max_workers: Optional[int],
         chunk_size: Optional[int], progress: Optional[bool]) -> _Finished:
    questions = asked.native()
    count = len(cohort.start_of)
    with Progress(progress, count, "patient", "population") as bar:
        if client is None:
            workers = max_workers or os.cpu_count() or 1
            pieces = _chunks(count, workers, chunk_size)
            return _on_threads(
                workers, pieces,
                lambda rows, stop: _run_chunk(cohort.chunk(rows), questions, stop), bar)
        workers = max(1, sum(client.nthreads().values()))
        pieces = _chunks(count, workers, chunk_size)
        futures = [client.submit(_run_chunk, cohort.chunk(rows), questions, pure=False)
                   for rows in pieces]
        return _on_cluster(client, pieces, futures, bar)


def population(
    parameters: Any = None,
    hours: Optional[int] = None,
    *,
    scenarios: Optional[Scenarios] = None,
    outcomes: Optional[Sequence[VariableKey]] = None,
    summaries: Optional[Sequence[VariableKey]] = None,
    events: Optional[Mapping[str, Condition]] = None,
    death: bool = False,
    courses: Union[None, bool, Sequence[VariableKey]] = None,
    courses_as: str = "frame",
    include_start: bool = False,
    interval_minutes: Optional[int] = None,
    every: Optional[int] = None,
    diurnal: Optional[bool] = None,
    preset: Optional[int] = None,
    client: Any = None,
    max_workers: Optional[int] = None,
    chunk_size: Optional[int] = None,
    progress: Optional[bool] = None,
) -> Any:
    """Runs one patient for each row of `parameters` and returns what is asked of each.

    Each patient is a start patient with the values of its row set at hour 0 (as ``--set``
    options before any ``--at`` set them, before the scenario's own actions), run for `hours`
    at `interval_minutes` from ``Patient(diurnal, preset)``, or through its own scenario.

    Args:
        parameters: a DataFrame (or anything ``pandas.DataFrame`` takes) with one column per
            variable, named by code, "V<code>", key or catalogue name; one row per patient.
            Every value is checked before anything runs. None with a list of scenarios: no
            start values, one patient per scenario.
        hours: whole hours to run each patient, without scenarios.
        scenarios: a Scenario for every patient, one per row (a list, or a Series with the index
            of `parameters`), or a function of the row (a Series) that gives its Scenario.
            Each scenario says how long, at which interval and from which patient it runs.
        outcomes: the variables whose end values to report (default: all 120).
        summaries: variables whose minimum, maximum and mean over the rows of the run to report
            (columns "<label>_min", "<label>_max", "<label>_mean"). The rows are those of the
            scenario (every iteration by default); the start is none of them.
        events: names mapped to conditions (variable, comparison, threshold), as
            ``{"hypotension": ("V48", "<", 70)}``: the clock hour of the first row at which the
            condition holds, NaN if none.
        death: also `status` (at the end: 1 alive, 2 died), `died_at` (the hour of the first
            death, NaN if none) and `cause_of_death` (its findings joined by "; ").
        courses: True for all 120 variables, or a list of them: also the patients' rows, as a
            long DataFrame (index patient and row number; columns hours, status and the
            variables) or, with ``courses_as="xarray"``, an ``xarray.Dataset`` (patient × time
            × variable; shorter runs padded with NaN). The result is then (outcomes, courses).
        include_start: the start patient as the first row of each course.
        interval_minutes, every: the iteration interval (5..120) and a row after every
            `every`-th iteration, without scenarios.
        diurnal, preset: the start patient, as for ``Patient``, without scenarios.
        client: a ``distributed.Client`` to run the chunks on its cluster; by default they run
            on threads of this process.
        max_workers: threads to use without a client, 1 or more (default: one per core).
        chunk_size: patients per task, 1 or more (default: a few tasks per worker).

    Returns:
        One row per patient, with the index of `parameters`: the outcome columns (labelled as
        given, or "V<code>" for codes) at the end of the run, ``alive`` and ``hours`` (the clock
        when the run ended), and what else was asked; ``attrs["units"]`` gives the units. The
        same numbers to the bit on threads and on any cluster.

        progress: a progress bar of the patients (tqdm), as they finish chunk by chunk: True,
            False, or None for a bar in a notebook's kernel and none elsewhere.

    Control-C (KeyboardInterrupt) stops a population: on threads, every thread finishes the
    patient it is running and the rest are not run; with a client, the tasks that have not
    finished are cancelled. The patients that ran to their end are returned, in the order of
    their rows, with ``attrs["interrupted"]`` True (False after a whole run),
    ``attrs["note"]`` saying how many, and a RuntimeWarning with that note.
    """
    max_workers = _optional_count(max_workers, "max_workers", "threads")
    chunk_size = _optional_count(chunk_size, "chunk_size", "patients")
    if courses_as not in ("frame", "xarray"):
        raise ValueError(f'courses_as is "frame" or "xarray", not {courses_as!r}')
    asked = _questions(outcomes, summaries, events, courses, include_start, death)
    cohort = _cohort(parameters, hours, scenarios, interval_minutes, every, diurnal, preset)
    finished = _run(cohort, asked, client, max_workers, chunk_size, progress)
    index = finished.index(cohort.index)
    out = _outcome_frame(finished.results, index, asked)
    out.attrs["interrupted"] = finished.interrupted
    if finished.interrupted:
        _note_interruption(out, len(index), len(cohort.index))
    if courses is None or courses is False:
        return out
    course_table = _course_frame(finished.results, index, asked)
    course_table.attrs["interrupted"] = finished.interrupted
    if courses_as == "xarray":
        return out, _course_dataset(course_table, index, asked)
    return out, course_table


def _note_interruption(out: pd.DataFrame, answered: int, asked_for: int) -> None:
    note = (f"the population was interrupted: {answered} of its {asked_for} patients ran to "
            "their end and are returned, the others did not run")
    out.attrs["note"] = note
    warnings.warn(note, RuntimeWarning, stacklevel=3)


def population_dask(
    parameters: Any = None,
    hours: Optional[int] = None,
    *,
    scenarios: Optional[Scenarios] = None,
    outcomes: Optional[Sequence[VariableKey]] = None,
    summaries: Optional[Sequence[VariableKey]] = None,
    events: Optional[Mapping[str, Condition]] = None,
    death: bool = False,
    interval_minutes: Optional[int] = None,
    every: Optional[int] = None,
    diurnal: Optional[bool] = None,
    preset: Optional[int] = None,
    chunk_size: Optional[int] = None,
) -> Any:
    """As :func:`population`, but lazily: a Dask DataFrame with one partition per chunk of
    `chunk_size` patients (default 1000), computed where Dask computes (the threads of this
    process, or the cluster of the active ``distributed.Client``); the same numbers to the bit.
    The patients' values and scenarios are judged here, before anything runs."""
    from dask.dataframe.io.io import from_delayed
    from dask.delayed import delayed

    size = _optional_count(chunk_size, "chunk_size", "patients") or 1000
    asked = _questions(outcomes, summaries, events, None, False, death)
    cohort = _cohort(parameters, hours, scenarios, interval_minutes, every, diurnal, preset)
    questions = asked.native()

    def part(chunk: _Chunk, index: pd.Index) -> pd.DataFrame:
        return _outcome_frame([_run_chunk(chunk, questions)], index, asked)

    pieces = _chunks(len(cohort.start_of), 1, size)
    parts = [delayed(part)(cohort.chunk(rows), cohort.index[rows]) for rows in pieces]
    meta = _outcome_frame([], cohort.index[:0], asked)
    divisions = None
    if cohort.index.is_monotonic_increasing and cohort.index.is_unique and pieces:
        divisions = tuple([cohort.index[p.start] for p in pieces] + [cohort.index[-1]])
    return from_delayed(parts, meta=meta, divisions=divisions, verify_meta=False)
