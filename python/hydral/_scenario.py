"""Scenarios: a run with actions at given hours, as the batch mode's --at options script one."""

from __future__ import annotations

import dataclasses
import re
from typing import TYPE_CHECKING, Any, Callable, Mapping, Optional, Sequence, SupportsInt, Union, cast

import numpy as np

from . import _core
from ._catalogue import (
    FluidKey,
    VariableKey,
    code_of,
    fluid_code_of,
    fluid_key,
    is_whole_number,
    number,
    variable_key,
)

if TYPE_CHECKING:
    from ._patient import Patient

# The batch's longest scenario: the clock counts days in 16 bits.
_LONGEST_HOURS = 24 * 32767
_PRESET_COUNT = 4


def _as_float(value: float) -> float:
    """A value as the model holds it: the nearest 32-bit float (the batch reads its numbers so)."""
    return float(np.float32(value))


def _float_text(value: float) -> str:
    """The shortest decimal text that reads back as the same 32-bit float."""
    return np.format_float_positional(np.float32(value), unique=True, trim="-")


@dataclasses.dataclass(frozen=True)
class Set:
    """Sets one variable (its code) to a value within its change limits."""

    at: int
    code: int
    value: float


@dataclasses.dataclass(frozen=True)
class Fluid:
    """A parenteral order: each fluid (its code) with its volume in ml, over one period in hours.
    A negative volume withdraws. It replaces the order before, as every order does."""

    at: int
    volumes: tuple[tuple[int, float], ...]
    hours: float


@dataclasses.dataclass(frozen=True)
class CancelFluids:
    """Cancels the parenteral order."""

    at: int


@dataclasses.dataclass(frozen=True)
class Store:
    """Stores the patient, replacing the state stored before."""

    at: int


@dataclasses.dataclass(frozen=True)
class Restore:
    """Brings back the stored state, clock included, and revives a dead patient."""

    at: int


Action = Union[Set, Fluid, CancelFluids, Store, Restore]


def _as_model_floats(action: object) -> Action:
    """The action with its values as the model will hold them (32-bit floats), so that equal
    actions compare equal however their numbers were written."""
    if isinstance(action, Set):
        return Set(action.at, action.code, _as_float(number(action.value, f"V{action.code}")))
    if isinstance(action, Fluid):
        volumes = tuple((code, _as_float(number(ml, "a volume"))) for code, ml in action.volumes)
        return Fluid(action.at, volumes, _as_float(number(action.hours, "the period")))
    if isinstance(action, (CancelFluids, Store, Restore)):
        return action
    raise TypeError(f"not an action: {action!r}")


def _action_tuple(action: Action) -> _core.ActionTuple:
    # The form the native module reads: (hours, kind, codes, values, period).
    if isinstance(action, Set):
        return (action.at, "set", [action.code], [action.value], 0.0)
    if isinstance(action, Fluid):
        return (action.at, "fluid", [c for c, _ in action.volumes],
                [ml for _, ml in action.volumes], action.hours)
    kind = {CancelFluids: "cancel", Store: "store", Restore: "restore"}[type(action)]
    return (action.at, kind, [], [], 0.0)


@dataclasses.dataclass(frozen=True)
class Scenario:
    """A run with actions at given hours from its start: the batch mode's scripted run.

    The run is `hours` long at iterations of `interval_minutes`, with a row after every
    `every`-th iteration of each stretch between two action times and after its last. `diurnal`
    and `preset` name the patient the batch command starts from (``scenario.patient()``);
    ``Patient.run_scenario`` runs the scenario from whatever patient it is called on.

    The actions are kept in time order, those at one time in the order they were added. The
    builder methods return a new scenario::

        s = (hydral.Scenario(hours=48, every=6)
             .set(0, "diet_sodium", 300)
             .fluid(12, "isotonic_saline", 1000, hours=4).store(12)
             .restore(24).set(24, {"contractility_factor": 60}))

    As in the batch, the fluids given at one time make one order over one period.
    """

    hours: int = 24
    interval_minutes: int = 60
    every: int = 1
    diurnal: bool = True
    preset: Optional[int] = None
    actions: tuple[Action, ...] = ()

    def __post_init__(self) -> None:
        # Any real number here: the engine refuses what is not whole, naming the bounds.
        run = [number(getattr(self, what), what) for what in ("hours", "interval_minutes", "every")]
        _core.check_run(*run)
        for what, value in zip(("hours", "interval_minutes", "every"), run):
            object.__setattr__(self, what, int(value))
        if self.hours > _LONGEST_HOURS:
            raise ValueError(f"hours must be a whole number between 1 and {_LONGEST_HOURS}")
        if not isinstance(self.diurnal, (bool, np.bool_)):
            raise TypeError(f"diurnal is True or False, not {self.diurnal!r}")
        if self.preset is not None and not (
            is_whole_number(self.preset) and 1 <= int(self.preset) <= _PRESET_COUNT
        ):
            raise ValueError(f"the preset is None or a whole number between 1 and 4, not "
                             f"{self.preset!r}")
        actions = tuple(_as_model_floats(action) for action in self.actions)
        object.__setattr__(self, "actions", tuple(sorted(actions, key=lambda a: int(a.at))))
        self.as_native()  # every value judged by the engine

    # -- building --------------------------------------------------------------------------------

    def _with(self, action: Action) -> "Scenario":
        return dataclasses.replace(self, actions=self.actions + (action,))

    @staticmethod
    def _time(at: object) -> int:
        if not is_whole_number(at):
            raise TypeError(f"an action's time is a whole number of hours, not {at!r}")
        return int(cast(SupportsInt, at))

    def set(self, at: int, variable: "VariableKey | Mapping[VariableKey, float]",
            value: Optional[float] = None) -> "Scenario":
        """Sets a variable at `at` hours (``set(0, "V1", 250)``), or several
        (``set(0, {"V1": 250, "V4": 60})``), within their change limits."""
        if isinstance(variable, Mapping):
            pairs = list(variable.items())
        elif value is None:
            raise TypeError("set takes a variable and its value, or a mapping of them")
        else:
            pairs = [(variable, value)]
        scenario = self
        for name, given in pairs:
            code = code_of(name)
            scenario = scenario._with(Set(self._time(at), code,
                                          _as_float(number(given, f"V{code}"))))
        return scenario

    def fluids(self, at: int, volumes: Mapping[FluidKey, float], hours: float) -> "Scenario":
        """Orders fluids at `at` hours, each with its volume in ml, over `hours` (0..48). Fluids
        given at one time join one order, which must then have one period."""
        time = self._time(at)
        given = tuple((fluid_code_of(f), _as_float(number(ml, "a volume")))
                      for f, ml in volumes.items())
        period = _as_float(number(hours, "the period"))
        for i, action in enumerate(self.actions):
            if isinstance(action, Fluid) and action.at == time:
                if action.hours != period:
                    raise ValueError("the fluids given at one time share one period")
                joined = Fluid(time, action.volumes + given, period)
                return dataclasses.replace(
                    self, actions=self.actions[:i] + (joined,) + self.actions[i + 1:])
        return self._with(Fluid(time, given, period))

    def fluid(self, at: int, fluid: FluidKey, ml: float, hours: float) -> "Scenario":
        """Orders `ml` of one fluid at `at` hours over `hours`."""
        return self.fluids(at, {fluid: ml}, hours)

    def withdraw(self, at: int, ml: float, hours: float,
                 fluid: FluidKey = "whole_blood") -> "Scenario":
        """Withdraws `ml` (0..32000) at `at` hours over `hours`, whole blood unless named."""
        amount = number(ml, "a volume")
        if not 0.0 <= amount <= 32000.0:
            raise ValueError(f"a withdrawal must be a number of ml between 0 and 32000, not {ml}")
        return self.fluids(at, {fluid: -amount}, hours)

    def cancel_fluids(self, at: int) -> "Scenario":
        """Cancels the parenteral order at `at` hours."""
        return self._with(CancelFluids(self._time(at)))

    def store(self, at: int) -> "Scenario":
        """Stores the patient at `at` hours."""
        return self._with(Store(self._time(at)))

    def restore(self, at: int) -> "Scenario":
        """Restores the stored patient at `at` hours."""
        return self._with(Restore(self._time(at)))

    # -- using -----------------------------------------------------------------------------------

    def patient(self) -> "Patient":
        """The patient the batch command of this scenario starts from."""
        from ._patient import Patient

        return Patient(diurnal=bool(self.diurnal), preset=self.preset)

    def as_native(self) -> _core.ScenarioTuple:
        """The scenario as the native module reads it; the engine judges every value here."""
        native = (self.hours, self.interval_minutes, self.every,
                  [_action_tuple(a) for a in self.actions])
        _core.check_scenario(*native)
        return native

    # -- the batch's options ---------------------------------------------------------------------

    def to_batch_args(self) -> list[str]:
        """The batch options that run this scenario (``hydral --batch`` and these give the rows
        of ``scenario.patient().run_scenario(scenario)``, to the bit)."""
        args: list[str] = []
        if not self.diurnal:
            args.append("--steady")
        if self.preset is not None:
            args += ["--preset", str(int(self.preset))]
        args += ["--hours", str(self.hours), "--interval", str(self.interval_minutes),
                 "--every", str(self.every)]
        at = 0
        for action in self.actions:
            if action.at != at:
                args += ["--at", str(action.at)]
                at = action.at
            if isinstance(action, Set):
                args += ["--set", f"{variable_key(action.code)}="
                         f"{_float_text(action.value)}"]
            elif isinstance(action, Fluid):
                for code, ml in action.volumes:
                    key = fluid_key(code)
                    args += ["--fluid", f"{key}:{_float_text(ml)}:{_float_text(action.hours)}"]
            else:
                args.append({CancelFluids: "--cancel-fluids", Store: "--store",
                             Restore: "--restore"}[type(action)])
        return args

    @classmethod
    def from_batch_args(cls, args: Sequence[str]) -> "Scenario":
        """The scenario of a batch command's options, read as the batch reads them: the same
        numbers to the float, the same refusals (ValueError). ``--batch`` and ``--csv FILE`` may
        stand among them; ``--help`` and ``--variables`` are no scenario."""
        return _BatchReader(list(args)).scenario()


# -- reading the batch's options -----------------------------------------------------------------

_DECIMAL = re.compile(r"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?", re.ASCII)


def _is_decimal(text: str) -> bool:
    return _DECIMAL.fullmatch(text) is not None


def _decimal_number(text: str) -> float:
    """Any number of an option, as the nearest float; NaN (which no bounds hold) for what is not
    a decimal number or lies beyond the floats."""
    if not _is_decimal(text):
        return float("nan")
    value = _core.nearest_float(text)
    mantissa = re.split(r"[eE]", text)[0]
    if not np.isfinite(value) or (value == 0.0 and mantissa.strip("+-.0") != ""):
        return float("nan")
    return value


def _whole_number(text: str) -> float:
    """A whole number of an option, judged on its digits as typed; NaN for anything else."""
    if not _is_decimal(text):
        return float("nan")
    mantissa, _, exponent = text.lstrip("+-").replace("E", "e").partition("e")
    whole, _, fraction = mantissa.partition(".")
    digits = whole + fraction
    point = len(whole) + max(-100000, min(100000, int(exponent or "0")))
    if digits[max(0, min(point, len(digits))):].strip("0"):
        return float("nan")
    return float(text)


def _within(text: str, low: int, high: int) -> Optional[int]:
    value = _whole_number(text)
    return int(value) if low <= value <= high else None


class _BatchReader:
    _TAKES_VALUE = {"--preset", "--set", "--fluid", "--at", "--interval", "--hours", "--every",
                    "--csv"}

    def __init__(self, args: list[str]) -> None:
        self.args = args
        self.fields: dict[str, object] = {}
        self.actions: list[Action] = []
        self.at = 0
        self.times: list[tuple[int, str]] = []

    def refuse(self, option: str, value: str, reason: str) -> ValueError:
        return ValueError(f"{option} {value!r}: {reason}")

    def scenario(self) -> Scenario:
        i = 0
        while i < len(self.args):
            arg = self.args[i]
            i += 1
            if not isinstance(arg, str):
                raise TypeError(f"the batch's options are strings, not {arg!r}")
            if arg == "--batch":
                continue
            if arg == "--steady":
                self.fields["diurnal"] = False
            elif arg in ("--store", "--restore", "--cancel-fluids"):
                kind: dict[str, Callable[[int], Action]] = {
                    "--store": Store, "--restore": Restore, "--cancel-fluids": CancelFluids}
                self.actions.append(kind[arg](self.at))
            elif arg in self._TAKES_VALUE:
                if i >= len(self.args):
                    raise ValueError(f"{arg} needs a value")
                self.option(arg, self.args[i])
                i += 1
            else:
                raise ValueError(f"not a scenario's batch option: {arg!r}")
        hours = int(cast(SupportsInt, self.fields.get("hours", 24)))
        for at, text in self.times:
            if at > hours:
                raise self.refuse("--at", text, "an action's time must be a whole number of "
                                  f"hours between 0 and {hours}, the run's length")
        # Stable: the actions at one time keep the order in which they were given.
        return Scenario(actions=tuple(self.actions), **self.fields)  # type: ignore[arg-type]

    def whole(self, option: str, text: str, check: Callable[[float], object], field: str) -> None:
        value = _whole_number(text)
        try:
            check(value)
        except ValueError as refusal:
            raise self.refuse(option, text, str(refusal)) from None
        self.fields[field] = int(value)

    def option(self, arg: str, value: str) -> None:
        if arg == "--preset":
            preset = _within(value, 1, _PRESET_COUNT)
            if preset is None:
                raise self.refuse(arg, value, "a whole number between 1 and 4")
            self.fields["preset"] = preset
        elif arg == "--hours":
            self.whole(arg, value, lambda h: _core.check_run(h, 60, 1), "hours")
        elif arg == "--interval":
            self.whole(arg, value, lambda m: _core.check_run(1, m, 1), "interval_minutes")
        elif arg == "--every":
            self.whole(arg, value, lambda k: _core.check_run(1, 60, k), "every")
        elif arg == "--at":
            at = _within(value, 0, _LONGEST_HOURS)
            if at is None:
                raise self.refuse(arg, value, "an action's time must be a whole number of hours "
                                  f"between 0 and {_LONGEST_HOURS}")
            self.at = at
            self.times.append((at, value))
        elif arg == "--set":
            self.change(value)
        elif arg == "--fluid":
            self.fluid(value)
        # --csv names where the batch writes its table: nothing of the scenario.

    def change(self, text: str) -> None:
        name, equals, value = text.partition("=")
        code = (_within(name, 1, _core.VARIABLE_COUNT) if _is_decimal(name)
                else _core.find_variable(name)) if equals else None
        if code is None:
            raise self.refuse("--set", text, "VARIABLE=VALUE with a code between 1 and 120, V "
                              "and a code, or a key such as diet_sodium (hydral --variables)")
        number_ = _decimal_number(value)
        try:
            _core.check_variable(code, number_)
        except ValueError as refusal:
            raise self.refuse("--set", text, str(refusal)) from None
        self.actions.append(Set(self.at, code, number_))

    def fluid(self, text: str) -> None:
        period_colon = text.rfind(":")
        volume_colon = text.rfind(":", 0, period_colon) if period_colon > 0 else -1
        if volume_colon < 0:
            raise self.refuse("--fluid", text, "NAME:ML:HOURS, as isotonic_saline:1000:4")
        name = text[:volume_colon]
        count = len(_core.fluids())
        code = _within(name, 1, count) if _is_decimal(name) else _core.find_fluid(name)
        if code is None:
            keys = ", ".join(row[1] for row in _core.fluids())
            raise self.refuse("--fluid", text, f"the fluid must be a code between 1 and {count} "
                              f"or one of {keys}")
        volume = (code, _decimal_number(text[volume_colon + 1:period_colon]))
        period = _decimal_number(text[period_colon + 1:])
        for i, action in enumerate(self.actions):
            if isinstance(action, Fluid) and action.at == self.at:
                if action.hours != period:
                    raise self.refuse("--fluid", text,
                                      "the fluids given at one time share one period")
                self.actions[i] = self.checked(text, Fluid(self.at, action.volumes + (volume,),
                                                           period))
                return
        self.actions.append(self.checked(text, Fluid(self.at, (volume,), period)))

    def checked(self, text: str, order: Fluid) -> Fluid:
        try:
            _core.check_scenario(_LONGEST_HOURS, 60, 1, [_action_tuple(order)])
        except ValueError as refusal:
            raise self.refuse("--fluid", text, str(refusal)) from None
        return order
