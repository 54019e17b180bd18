"""One simulated patient, driven as the program's dialogue drives it."""

from __future__ import annotations

from typing import Any, Literal, Mapping, Optional

import numpy as np
from numpy.typing import NDArray
import pandas as pd

from . import _core, _readable
from ._catalogue import (
    ColumnLabels,
    FluidKey,
    VariableKey,
    code_of,
    column_labels,
    fluid_code_of,
    is_whole_number,
    label_units,
    number,
    yes_or_no,
)
from ._progress import Progress
from ._scenario import Scenario

_ALL_CODES = list(range(1, _core.VARIABLE_COUNT + 1))
#: How a table is indexed: by the clock in "hours" since 00:00 of day 1 (floats), or as
#: "timedelta", the same clock as pandas Timedelta (whole minutes).
TimeIndex = Literal["hours", "timedelta"]


def time_index(hours: NDArray[Any], time: str) -> pd.Index:
    """The index of a table's rows from their clock hours."""
    if time == "hours":
        return pd.Index(hours, name="hours")
    if time == "timedelta":
        minutes = np.rint(np.asarray(hours) * 60.0).astype(np.int64)
        return pd.TimedeltaIndex(pd.to_timedelta(minutes, unit="min"), name="time")
    raise ValueError(f'time is "hours" or "timedelta", not {time!r}')


def table(hours: NDArray[Any], status: NDArray[Any], values: NDArray[Any], codes: list[int], *,
          columns: str, with_status: bool, time: str) -> pd.DataFrame:
    """A run's rows as a DataFrame: float32 columns of `codes` labelled as `columns` asks,
    after a `status` column (1 alive, 2 died) if asked, indexed by the clock; the attrs name
    each variable column's code and unit."""
    labels = column_labels(codes, columns)
    frame = pd.DataFrame(values, index=time_index(hours, time), columns=labels, copy=False)
    if with_status:
        frame.insert(0, "status", status)
    label_units(frame, codes)
    return frame

#: The preset patients: a normal subject, a few changed factors and a history of 3 or 10 days.
PRESETS: dict[int, str] = {
    1: "acute renal failure, 3 days' duration, no therapy, normal diet",
    2: "chronic renal failure, normal diet",
    3: "congestive heart failure",
    4: "nephrotic syndrome",
}


def _refuse_two_values_for_one_variable(variables: list[Any], codes: list[int]) -> None:
    first: dict[int, object] = {}
    for variable, code in zip(variables, codes):
        if code in first:
            raise ValueError(
                f"two values for one variable: {first[code]!r} and {variable!r} both name V{code}"
            )
        first[code] = variable


class Patient:
    """A simulated patient: the normal 70 kg subject or a preset patient.

    The patient starts as the program shows one at day 1, 06:00: the normal subject after its
    settling iteration, or a preset patient after its history (3 or 10 days) with the clock set
    back to day 1, 06:00. Values are in the model's own units (g and mg; see ``hydral.variables``
    for each unit and its SI factor).

    Args:
        diurnal: True for the normal daily rhythm of activity and drinking, False to suppress it
            (the subject is then built from the steady reference state).
        preset: None for the normal subject, or 1..4 (see ``hydral.PRESETS``).

    Variables are read and set by code (``p[48]``), column label (``p["V48"]``), key
    (``p["mean_arterial_pressure"]``) or catalogue name, within the limits of the program's
    change option; a refused value raises ValueError and leaves the patient unchanged.

    The model runs without the interpreter lock, so patients run side by side on threads; one
    patient belongs to one thread at a time.
    """

    __slots__ = ("_simulation",)

    def __init__(self, diurnal: bool = True, preset: Optional[int] = None) -> None:
        diurnal = yes_or_no(diurnal, "diurnal")
        if preset is not None and not is_whole_number(preset):
            raise TypeError(f"preset is None or an int 1..4, not {type(preset).__name__}")
        if preset is not None and int(preset) not in PRESETS:
            raise ValueError(f"the preset must be a whole number between 1 and 4, not {preset}")
        self._simulation = _core.Simulation(diurnal, int(preset or 0))

    @classmethod
    def _wrapping(cls, simulation: _core.Simulation) -> "Patient":
        patient = cls.__new__(cls)
        patient._simulation = simulation
        return patient

    # -- the variables ---------------------------------------------------------------------------

    def __getitem__(self, variable: VariableKey) -> np.float32:
        """The present value of a variable: the float the model holds."""
        return np.float32(self._simulation.value(code_of(variable)))

    def __setitem__(self, variable: VariableKey, value: float) -> None:
        """Sets a variable within its change limits."""
        self.set({variable: value})

    def set(self, values: "Mapping[VariableKey, float] | pd.Series") -> None:
        """Sets several variables at once: all of them, or none when one is refused.

        `values` maps variables to their values: a dict, or a pandas Series whose index names the
        variables (a row of a population's parameters, for one). Each variable once.
        """
        if not isinstance(values, (Mapping, pd.Series)):
            raise TypeError(
                "set takes a mapping of variables to values (a dict or a pandas Series), not "
                f"{type(values).__name__}"
            )
        pairs = list(values.items())
        codes = [code_of(variable) for variable, _ in pairs]
        _refuse_two_values_for_one_variable([variable for variable, _ in pairs], codes)
        numbers = [number(value, f"V{code}") for code, (_, value) in zip(codes, pairs)]
        try:
            self._simulation.set(codes, numbers)
        except ValueError as refusal:
            raise ValueError(f"{refusal} (given {dict(pairs)!r})") from None

    @property
    def state(self) -> NDArray[Any]:
        """All 120 variables as a float32 array (a copy); element 0 is V1."""
        return self._simulation.state()

    # -- parenteral fluids -----------------------------------------------------------------------

    def give_fluid(self, fluid: FluidKey, ml: float, hours: float) -> None:
        """Orders `ml` of one standard fluid over `hours` (0..48; 0 gives it all at once).

        Every order replaces the one before, as in the program. A negative volume withdraws.
        """
        self.give_fluids({fluid: ml}, hours)

    def give_fluids(self, volumes: Mapping[FluidKey, float], hours: float) -> None:
        """Orders several standard fluids, each with its volume in ml, over one period."""
        codes = [fluid_code_of(fluid) for fluid in volumes]
        mls = [number(ml, "a volume") for ml in volumes.values()]
        self._simulation.order_fluids(codes, mls, number(hours, "the period"))

    def withdraw(self, ml: float, hours: float, fluid: FluidKey = "whole_blood") -> None:
        """Withdraws `ml` (0..32000) of a fluid, whole blood unless another is named."""
        amount = number(ml, "a volume")
        largest = _core.LARGEST_FLUID_VOLUME
        if not 0.0 <= amount <= largest:
            raise ValueError(
                f"a withdrawal must be a number of ml between 0 and {largest}, not {ml}"
            )
        self.give_fluids({fluid: -amount}, hours)

    def cancel_fluids(self) -> None:
        """Cancels the parenteral order."""
        self._simulation.cancel_fluids()

    # -- store and restore -----------------------------------------------------------------------

    def store(self) -> None:
        """Stores the present state, replacing the one stored before (the patient at its start,
        until the first store)."""
        self._simulation.store()

    def restore(self) -> None:
        """Goes back to the stored state, clock included, and revives a dead patient."""
        self._simulation.restore()

    # -- runs ------------------------------------------------------------------------------------

    def run(
        self,
        hours: int,
        interval_minutes: int = 60,
        every: int = 1,
        *,
        include_start: bool = False,
        columns: ColumnLabels = "code",
        status: bool = False,
        time: TimeIndex = "hours",
        progress: Optional[bool] = None,
    ) -> pd.DataFrame:
        """Runs the patient on for a whole number of hours.

        Made of the program's runs of at most 240 hours back to back, with iterations of
        `interval_minutes` (5..120). A death ends the run; its row is then the last.

        Args:
            hours: whole hours, 1 or more.
            interval_minutes: the iteration interval, whole minutes 5..120.
            every: a row after every `every`-th iteration, and after the last.
            include_start: also a first row with the patient as it stood before the run.
            columns: the columns labelled by "code" ("V48"), "key" ("mean_arterial_pressure")
                or "name" (the catalogue's).
            status: also a first column `status`, as the batch writes it (1 alive, 2 died).
            time: the index as "hours" since 00:00 of day 1, or as "timedelta".
            progress: a progress bar of the iterations (tqdm) while the run takes long: True,
                False, or None for a bar in a notebook's kernel and none elsewhere.

        Returns:
            One row per recorded iteration, indexed by the clock (the patient starts at 6.0
            hours), one float32 column per variable; ``attrs["units"]`` gives each column's
            unit (``hydral.to_si`` converts the table).

        Raises:
            KeyboardInterrupt: on Control-C (in the main thread). The patient then stands at the
                last iteration it completed, as if the run had been that long; the rows of the
                interrupted run are not returned.
        """
        # Any real number here: the engine refuses what is not whole, naming the bounds.
        values = (
            number(hours, "hours"),
            number(interval_minutes, "interval_minutes"),
            number(every, "every"),
        )
        _core.check_run(*values)
        shape = self._table_shape(columns, status, time)
        start = yes_or_no(include_start, "include_start")
        with Progress(progress, None, "iteration", "run") as bar:
            times, states, rows = self._simulation.run(
                int(values[0]), int(values[1]), int(values[2]), start, bar.callback()
            )
        return table(times, states, rows, _ALL_CODES, **shape)

    def run_scenario(
        self,
        scenario: Scenario,
        *,
        include_start: bool = True,
        columns: ColumnLabels = "code",
        status: bool = False,
        time: TimeIndex = "hours",
    ) -> pd.DataFrame:
        """Runs a scenario from the patient as it stands: its actions at their hours, each
        stretch between two action times a run of its own (a row after every `every`-th of its
        iterations and after its last).

        A death ends only the stretch it happens in: the later actions still apply and the run
        goes on (a restore revives the patient). The rows are those the batch writes for the
        scenario (``scenario.to_batch_args()``), the patient at the start first unless
        `include_start` is False; the other arguments as for :meth:`run`.

        Raises:
            KeyboardInterrupt: on Control-C (in the main thread), looked for at every row: the
                patient then stands at the last row made, and no rows are returned.
        """
        if not isinstance(scenario, Scenario):
            raise TypeError(f"run_scenario takes a hydral.Scenario, not {type(scenario).__name__}")
        keep_start = yes_or_no(include_start, "include_start")
        shape = self._table_shape(columns, status, time)
        native = scenario.as_native()
        _core.check_scenario_clock(self._simulation, *native)
        times, states, rows = self._simulation.run_scenario(*native)
        first = 0 if keep_start else 1
        return table(times[first:], states[first:], rows[first:], _ALL_CODES, **shape)

    @staticmethod
    def _table_shape(columns: str, status: bool, time: str) -> dict[str, Any]:
        column_labels([], columns)
        time_index(np.empty(0), time)
        return {"columns": columns, "with_status": yes_or_no(status, "status"), "time": time}

    # -- how the patient is ----------------------------------------------------------------------

    @property
    def alive(self) -> bool:
        """False after a death, until a restore or a run in which the patient lives."""
        return self._simulation.alive

    @property
    def cause_of_death(self) -> Optional[list[str]]:
        """The necropsy findings of the death that ended the last run (possibly none), or None
        while the patient lives."""
        return None if self.alive else list(self._simulation.causes)

    @property
    def hours(self) -> float:
        """The clock in hours since 00:00 of day 1."""
        return self._simulation.hours

    @property
    def clock(self) -> tuple[int, int, int]:
        """The clock as (day, hour, minute)."""
        return tuple(self._simulation.clock)  # type: ignore[return-value]

    # -- copies and persistence ------------------------------------------------------------------

    def save(self) -> bytes:
        """The whole patient as bytes: state, clock, stored state and all; see :meth:`load`."""
        return self._simulation.save()

    @classmethod
    def load(cls, data: bytes) -> "Patient":
        """A patient from the bytes of :meth:`save`; it runs on exactly as the saved one would.

        Bytes that :meth:`save` did not make are refused with a ValueError that says what is
        wrong: a checksum that does not match, a format this version cannot read, or a value
        that no change could have set (a factor outside its limits, a clock past its hours).
        """
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError(f"load takes bytes, not {type(data).__name__}")
        return cls._wrapping(_core.Simulation.load(bytes(data)))

    def to_dict(self) -> dict[str, Any]:
        """The whole patient as a dict of plain values, JSON-serialisable and versioned: the
        fields of :meth:`save` by name (``variables`` by code, ``settings`` with the clock,
        ``stored``, ``references``, ``daily_pattern``, ...). See :meth:`from_dict`."""
        return _readable.to_dict(self.save())

    @classmethod
    def from_dict(cls, state: dict[str, Any]) -> "Patient":
        """A patient from the dict of :meth:`to_dict` (or its JSON read back); it runs on
        exactly as the patient it was made from would. A dict of another layout or version, or
        with a value no change could have set, is refused with the ValueError that :meth:`load`
        gives for such bytes."""
        return cls.load(_readable.to_bytes(state))

    def copy(self) -> "Patient":
        """An independent copy."""
        return self._wrapping(self._simulation.copy())

    def __copy__(self) -> "Patient":
        return self.copy()

    def __deepcopy__(self, memo: dict[int, Any]) -> "Patient":
        return self.copy()

    def __getstate__(self) -> bytes:
        return self.save()

    def __setstate__(self, data: bytes) -> None:
        self._simulation = _core.Simulation.load(data)

    def __repr__(self) -> str:
        day, hour, minute = self.clock
        status = "alive" if self.alive else "died"
        return f"<hydral.Patient day {day} {hour:02d}:{minute:02d}, {status}>"

