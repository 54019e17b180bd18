"""The example notebook runs from top to bottom, the guide's figure is what its script makes, and
the guide's examples run as given."""

from __future__ import annotations

import ast
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import hydral

from conftest import ROOT


def quiet_environment() -> dict:
    # The kernel's debugger warns about frozen modules on every start; nothing here debugs.
    return dict(os.environ, PYDEVD_DISABLE_FILE_VALIDATION="1", MPLBACKEND="Agg")


def test_the_example_notebook_executes(tmp_path: Path):
    for notebook in sorted((ROOT / "examples").glob("*.ipynb")):
        done = subprocess.run(
            [sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute",
             "--ExecutePreprocessor.timeout=300", "--output-dir", str(tmp_path), str(notebook)],
            capture_output=True, text=True, env=quiet_environment(), check=False,
        )
        assert done.returncode == 0, f"{notebook.name}:\n{done.stderr[-3000:]}"
        assert (tmp_path / notebook.name).exists()


@pytest.mark.parametrize("name", ["salt_loading", "haemorrhage", "sensitivity"])
def test_the_guides_figures_are_the_ones_their_scripts_make(tmp_path: Path, name: str):
    script = ROOT / "docs" / "python" / f"{name}.py"
    made = tmp_path / f"{name}.png"
    subprocess.run([sys.executable, str(script), str(made)], check=True, env=quiet_environment())
    assert made.read_bytes() == script.with_suffix(".png").read_bytes(), (
        f"the figure is out of date: run {script.relative_to(ROOT)} and commit its picture")


def python_blocks(markdown: str) -> list[str]:
    return re.findall(r"^```python\n(.*?)^```", markdown, flags=re.S | re.M)


def test_the_guides_dask_example_runs_as_a_script(tmp_path: Path):
    # The local cluster's workers are new processes that import the script: without its
    # `if __name__ == "__main__":` every worker would start a cluster of its own.
    blocks = [b for b in python_blocks((ROOT / "docs" / "python.md").read_text())
              if "LocalCluster" in b]
    assert len(blocks) == 1
    script = tmp_path / "dask_example.py"
    script.write_text(blocks[0])
    done = subprocess.run([sys.executable, str(script)], cwd=tmp_path, capture_output=True,
                          text=True, env=quiet_environment(), check=False, timeout=600)
    assert done.returncode == 0, done.stderr[-3000:]
    assert re.search(r"^count +1000\.0", done.stdout, flags=re.M), done.stdout


@pytest.mark.parametrize("name, arguments, status, says", [
    ("salt_loading", ["--help"], 0, "usage: salt_loading.py [-h] [output]"),
    ("salt_loading", ["-h"], 0, "the PNG file to write"),
    ("salt_loading", ["--width", "3"], 2, "unrecognized arguments: --width"),
    ("sensitivity", ["--help"], 0, "usage: sensitivity.py [-h] [--n N] [output]"),
    ("sensitivity", ["--n", "100"], 2, "argument --n: a power of two is needed, not '100'"),
    ("sensitivity", ["--n", "-4"], 2, "argument --n: a power of two is needed, not '-4'"),
])
def test_the_figure_script_reads_its_options_and_writes_nothing_else(tmp_path: Path, name,
                                                                      arguments, status, says):
    script = ROOT / "docs" / "python" / f"{name}.py"
    before = sorted(script.parent.iterdir())
    done = subprocess.run([sys.executable, str(script), *arguments], cwd=tmp_path,
                          capture_output=True, text=True, env=quiet_environment(), check=False)
    assert done.returncode == status, done.stderr
    assert says in done.stdout + done.stderr
    assert list(tmp_path.iterdir()) == [] and sorted(script.parent.iterdir()) == before


def test_the_guides_scenario_and_cohort_examples_do_what_it_says():
    blocks = python_blocks((ROOT / "docs" / "python.md").read_text())
    scenario_block = next(b for b in blocks if "hydral.Scenario(hours=48, every=6)" in b)
    batch_block = next(b for b in blocks if "to_batch_args()" in b)
    cohort_block = next(b for b in blocks if "def treatment" in b)
    space: dict = {}
    exec("import numpy as np, pandas as pd, hydral\n" + scenario_block, space)
    exec(batch_block, space)
    # The options the guide prints are the ones the scenario writes.
    printed = "".join(line.lstrip("# ") for line in batch_block.splitlines()
                      if line.startswith("#"))
    assert space["scenario"].to_batch_args() == ast.literal_eval(printed)
    assert space["again"].actions == (hydral.Set(0, 1, 300.0),)
    exec(cohort_block, space)
    table, courses = space["table"], space["courses"]
    assert len(table) == 200 and table["hypotension"].notna().any()
    assert list(courses.columns) == ["hours", "status", "mean_arterial_pressure"]


def test_the_sensitivity_figure_counts_its_patients_and_stops_at_a_death(monkeypatch):
    sys.path.insert(0, str(ROOT / "docs" / "python"))
    try:
        import sensitivity
    finally:
        sys.path.pop(0)
    ranges = sensitivity.factor_ranges()
    assert len(ranges) == 25 and all(low < high for low, high in ranges.values())
    found, patients = sensitivity.indices(8)
    assert patients == 8 * 27 and len(found) == 2 * 25
    # Ranges that let patients die stop the script instead of drawing what their deaths make.
    monkeypatch.setattr(sensitivity, "STATE_SPREAD", 0.3)
    with pytest.raises(SystemExit, match="patients died: narrow the ranges"):
        sensitivity.indices(64)


def test_the_guides_sensitivity_example_runs():
    block = next(b for b in python_blocks((ROOT / "docs" / "python.md").read_text())
                 if "hydral.sensitivity(" in b)
    space: dict = {}
    exec("import hydral\n" + block, space)
    assert space["points"].shape == (256, 2)
    found = space["found"].loc["mean_arterial_pressure"]
    # The resistance moves the pressure most over these ranges (0.63 against 0.25 first-order).
    assert found.loc["arterial_resistance_factor", "S1"] > 2 * found.loc["contractility_factor",
                                                                       "S1"]
