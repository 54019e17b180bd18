"""The variable catalogue and the standard fluids, and how a name given by the user finds them."""

from __future__ import annotations

import numbers
from typing import Union

import pandas as pd

from . import _core

#: A variable as the user names it: its code 1..120, "V48", its key ("mean_arterial_pressure")
#: or its catalogue name ("Systemic arterial blood pressure (mean)").
VariableKey = Union[int, str]
#: A fluid as the user names it: its code 1..11, its key ("whole_blood") or its name.
FluidKey = Union[int, str]

_CATALOGUE = _core.catalogue()
_FLUIDS = _core.fluids()

#: The column labels of a run's table, in code order.
COLUMNS = pd.Index([f"V{row[0]}" for row in _CATALOGUE])

_BY_TEXT: dict[str, int] = {}
_NAME_USES = pd.Series([row[2].lower() for row in _CATALOGUE]).value_counts()
for _code, _key, _name, *_ in _CATALOGUE:
    _BY_TEXT[f"v{_code}"] = _code
    _BY_TEXT[_key] = _code
    # Several spares share the name "Spare": only their codes and keys tell them apart.
    if _NAME_USES[_name.lower()] == 1:
        _BY_TEXT[_name.lower()] = _code


def is_whole_number(value: object) -> bool:
    return isinstance(value, numbers.Integral) and not isinstance(value, bool)


def code_of(variable: VariableKey) -> int:
    """The code 1..120 of a variable named by code, "V<code>", key or catalogue name."""
    if is_whole_number(variable):
        code = int(variable)  # type: ignore[arg-type]
        if 1 <= code <= _core.VARIABLE_COUNT:
            return code
        raise ValueError(f"a variable code must be between 1 and 120, not {code}")
    if isinstance(variable, str):
        code = _BY_TEXT.get(variable.strip().lower())
        if code is not None:
            return code
        raise ValueError(
            f"no variable {variable!r}: name one by its code between 1 and 120, as 'V48', by its"
            " key such as 'mean_arterial_pressure' or by its catalogue name (hydral.variables)"
        )
    raise TypeError(f"a variable is named by an int or a str, not {type(variable).__name__}")


def label_of(variable: VariableKey) -> str:
    """The column label of a variable: "V<code>"."""
    return f"V{code_of(variable)}"


def fluid_code_of(fluid: FluidKey) -> int:
    """The code (1 up to the number of fluids) of a fluid named by code, key or name."""
    if is_whole_number(fluid):
        code = int(fluid)  # type: ignore[arg-type]
        if 1 <= code <= len(_FLUIDS):
            return code
        raise ValueError(f"the fluid must be a code between 1 and {len(_FLUIDS)}, not {code}")
    if isinstance(fluid, str):
        code = _core.find_fluid(fluid)
        if code is not None:
            return code
        keys = ", ".join(row[1] for row in _FLUIDS)
        raise ValueError(
            f"no fluid {fluid!r}: the fluids are {keys} (or their codes 1 to {len(_FLUIDS)})"
        )
    raise TypeError(f"a fluid is named by an int or a str, not {type(fluid).__name__}")


def number(value: object, what: str) -> float:
    """A real number given for `what`, as a float; bounds are the engine's to judge."""
    if isinstance(value, numbers.Real) and not isinstance(value, bool):
        return float(value)
    raise TypeError(f"{what} takes a number, not {type(value).__name__}")


def variables_frame() -> pd.DataFrame:
    """The catalogue as a DataFrame indexed by the column labels of a run's table."""
    frame = pd.DataFrame(
        _CATALOGUE,
        columns=[
            "code", "key", "name", "unit", "si_unit", "si_factor", "kind", "lowest", "highest",
            "diurnal_reference", "steady_reference",
        ],
    )
    frame.index = COLUMNS.copy()
    return frame


def fluids_frame() -> pd.DataFrame:
    """The eleven standard fluids and their contents per ml, as multiples of the unit contents
    (0.154 mmol sodium, 0.0042 mmol potassium, 0.041 g albumin, 0.45 ml red cells)."""
    frame = pd.DataFrame(
        _FLUIDS, columns=["code", "key", "name", "sodium", "potassium", "albumin", "red_cells"]
    )
    return frame.set_index("code")
