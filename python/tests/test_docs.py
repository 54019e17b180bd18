"""The example notebook runs from top to bottom, and the guide's figure is what its script makes."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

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


def test_the_guides_figure_is_the_one_its_script_makes(tmp_path: Path):
    script = ROOT / "docs" / "python" / "salt_loading.py"
    made = tmp_path / "salt_loading.png"
    subprocess.run([sys.executable, str(script), str(made)], check=True, env=quiet_environment())
    assert made.read_bytes() == script.with_suffix(".png").read_bytes(), (
        f"the figure is out of date: run {script.relative_to(ROOT)} and commit its picture")
