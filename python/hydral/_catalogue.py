"""The variable catalogue and the standard fluids, and how a name given by the user finds them."""

from __future__ import annotations

import numbers
from typing import Any, Literal, Sequence, Union

import numpy as np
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


def yes_or_no(value: object, what: str) -> bool:
    """A flag given for `what`: True or False (NumPy's too), nothing that merely looks true."""
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    raise TypeError(f"{what} is True or False, not {value!r}")


def is_whole_number(value: object) -> bool:
    return isinstance(value, numbers.Integral) and not isinstance(value, bool)


def code_of(variable: VariableKey) -> int:
    """The code 1..120 of a variable named by code, "V<code>", key or catalogue name."""
    if is_whole_number(variable):
        code = int(variable)
        if 1 <= code <= _core.VARIABLE_COUNT:
            return code
        raise ValueError(f"a variable code must be between 1 and 120, not {code}")
    if isinstance(variable, str):
        found = _BY_TEXT.get(variable.strip().lower())
        if found is not None:
            return found
        raise ValueError(
            f"no variable {variable!r}: name one by its code between 1 and 120, as 'V48', by its"
            " key such as 'mean_arterial_pressure' or by its catalogue name (hydral.variables)"
        )
    raise TypeError(f"a variable is named by an int or a str, not {type(variable).__name__}")


def variable_key(code: int) -> str:
    """The key of a code: "mean_arterial_pressure" for 48."""
    return str(_CATALOGUE[code - 1][1])


def fluid_key(code: int) -> str:
    """The key of a fluid's code: "whole_blood" for 8."""
    return str(_FLUIDS[code - 1][1])


#: How the columns of a table are labelled: by "code" ("V48"), "key" ("mean_arterial_pressure")
#: or "name" (the catalogue's name; the spares, which share one, with their code in brackets).
ColumnLabels = Literal["code", "key", "name"]


def column_labels(codes: Sequence[int], columns: str) -> list[str]:
    """The labels of the columns of `codes`."""
    if columns == "code":
        return [f"V{code}" for code in codes]
    if columns == "key":
        return [variable_key(code) for code in codes]
    if columns == "name":
        return [_CATALOGUE[code - 1][2] if _NAME_USES[_CATALOGUE[code - 1][2].lower()] == 1
                else f"{_CATALOGUE[code - 1][2]} [V{code}]" for code in codes]
    raise ValueError(f'columns is "code", "key" or "name", not {columns!r}')


def label_units(frame: "pd.DataFrame", codes: Sequence[int]) -> None:
    """Notes in the frame's attrs each variable column's code and unit, in the model's units."""
    labels = [str(label) for label in frame.columns[-len(codes):]] if codes else []
    frame.attrs["codes"] = dict(zip(labels, codes))
    frame.attrs["units"] = {label: str(_CATALOGUE[code - 1][3]) for label, code in
                            zip(labels, codes)}
    frame.attrs["unit_set"] = "model"


def to_si(frame: "pd.DataFrame") -> "pd.DataFrame":
    """A copy of a table with its variable columns in SI units (the value times the variable's
    SI factor, as float32) and its attrs' units the SI units. The table must come from hydral
    (its attrs name each column's code) and be in the model's units."""
    codes = frame.attrs.get("codes")
    if not isinstance(codes, dict) or frame.attrs.get("unit_set") not in ("model", "si"):
        raise ValueError("to_si takes a table made by hydral, whose attrs name its columns' codes")
    if frame.attrs["unit_set"] == "si":
        raise ValueError("the table is in SI units already")
    out = frame.copy()
    for label, code in codes.items():
        factor = np.float32(_CATALOGUE[code - 1][5])
        if factor != 1:
            out[label] = (out[label].to_numpy(dtype=np.float32) * factor).astype(np.float32)
    out.attrs = {**frame.attrs, "unit_set": "si",
                 "units": {label: str(_CATALOGUE[code - 1][4]) for label, code in codes.items()}}
    return out


def label_of(variable: VariableKey) -> str:
    """The column label of a variable: "V<code>"."""
    return f"V{code_of(variable)}"


def fluid_code_of(fluid: FluidKey) -> int:
    """The code (1 up to the number of fluids) of a fluid named by code, key or name."""
    if is_whole_number(fluid):
        code = int(fluid)
        if 1 <= code <= len(_FLUIDS):
            return code
        raise ValueError(f"the fluid must be a code between 1 and {len(_FLUIDS)}, not {code}")
    if isinstance(fluid, str):
        found = _core.find_fluid(fluid)
        if found is not None:
            return found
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
