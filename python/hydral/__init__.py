"""hydral: the body-fluid and electrolyte model of the Hydral teaching simulation, from Python.

The same model as the program, bit for bit: a patient is built, changed and run as the program's
dialogue does it, and its runs come back as pandas DataFrames.

    import hydral
    patient = hydral.Patient()
    patient["contractility_factor"] = 60          # cardiac 'contractility', % normal
    patient.give_fluid("isotonic_saline", 2000, hours=4)
    table = patient.run(48)
    table["V48"].iloc[-1]                         # mean arterial pressure, mm Hg

``hydral.variables`` describes the 120 variables (code, key, name, units, kind, limits and both
reference values); ``hydral.fluids`` the eleven standard parenteral fluids; ``hydral.population``
runs many patients from a table of parameter sets, on threads or on a Dask cluster.
"""

from __future__ import annotations

from typing import TYPE_CHECKING

import pandas as pd

from ._catalogue import ColumnLabels, FluidKey, VariableKey, fluids_frame, to_si, variables_frame
from ._patient import PRESETS, Patient, TimeIndex
from ._population import population, population_dask
from ._sensitivity import sample, sensitivity
from ._scenario import Action, CancelFluids, Fluid, Restore, Scenario, Set, Store

__all__ = [
    "Patient", "PRESETS", "Scenario", "Action", "Set", "Fluid", "CancelFluids", "Store",
    "Restore", "population", "population_dask", "sample", "sensitivity", "to_si", "variables", "fluids", "VariableKey",
    "FluidKey", "ColumnLabels", "TimeIndex",
]

if TYPE_CHECKING:
    #: The catalogue of the 120 variables, one row per code (a fresh frame on every access).
    variables: pd.DataFrame
    #: The eleven standard fluids (a fresh frame on every access).
    fluids: pd.DataFrame
__version__ = "0.1"


def __getattr__(name: str) -> pd.DataFrame:
    # Fresh frames on every access: a caller who edits one cannot change what the next one sees.
    if name == "variables":
        return variables_frame()
    if name == "fluids":
        return fluids_frame()
    raise AttributeError(f"module 'hydral' has no attribute {name!r}")


def __dir__() -> list[str]:
    return sorted(list(globals()) + ["variables", "fluids"])
