"""`pip install` builds offline with Debian's setuptools, in the ways the guide gives for Debian 12
(whose own interpreter refuses it), and the installed module is the same model to the bit."""

from __future__ import annotations

import os
import shlex
import subprocess
import sys
from pathlib import Path

import numpy as np

from conftest import ROOT, run_batch

PROBE = """
import sys, numpy as np, hydral
assert hydral.__file__.startswith(sys.argv[1]), hydral.__file__
table = hydral.Patient(preset=4).run(48, interval_minutes=15, every=8, include_start=True)
np.save(sys.argv[2], table.to_numpy())
"""


def offline() -> dict:
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL="2", PIP_NO_INDEX="1")
    env.pop("PYTHONPATH", None)
    return env


def documented(start: str, venv: Path, jupyter: Path) -> list[str]:
    """The guide's command that starts with `start`, for a virtual environment at `venv` and a
    kernel registered under `jupyter` instead of the user's own folders."""
    lines = [line.strip() for line in (ROOT / "docs" / "python.md").read_text().splitlines()]
    found = [line for line in lines if line.startswith(start)]
    assert len(found) == 1, f"the guide gives one command starting {start!r}, not {found}"
    words = [word.replace("~/hydral-venv", str(venv)) for word in shlex.split(found[0])]
    if "ipykernel" in words:
        at = words.index("--user")
        words[at:at + 1] = ["--prefix", str(jupyter)]
    return words


def same_as_batch(python: str, site: Path, table: Path, env: dict) -> None:
    subprocess.run([python, "-c", PROBE, str(site), str(table)], check=True, env=env)
    batch = run_batch("--preset", "4", "--hours", "48", "--interval", "15", "--every", "8")
    np.testing.assert_array_equal(np.load(table).view(np.uint32), batch.values.view(np.uint32))


def test_debians_interpreter_refuses_an_install_into_itself():
    # Why the guide gives the two ways below.
    done = subprocess.run(
        ["/usr/bin/python3", "-m", "pip", "install", "--user", "--no-build-isolation",
         str(ROOT / "python")], env=offline(), capture_output=True, text=True, check=False)
    assert done.returncode != 0 and "externally-managed-environment" in done.stderr


def test_pip_installs_offline_into_a_folder(tmp_path: Path):
    target = tmp_path / "site"
    env = offline()
    command = documented("/usr/bin/python3 -m pip install", tmp_path / "unused", tmp_path)
    command = [str(target) if word == "~/hydral-lib" else word for word in command]
    subprocess.run(command, check=True, env=env, cwd=ROOT, capture_output=True)
    same_as_batch(sys.executable, target, tmp_path / "table.npy",
                  dict(env, PYTHONPATH=str(target)))


def test_a_virtual_environment_installs_offline_and_runs_the_notebook(tmp_path: Path):
    venv, jupyter = tmp_path / "hydral-venv", tmp_path / "jupyter"
    env = offline()
    for start in ("/usr/bin/python3 -m venv", "~/hydral-venv/bin/python -m pip install",
                  "~/hydral-venv/bin/python -m ipykernel install"):
        subprocess.run(documented(start, venv, jupyter), check=True, env=env, cwd=ROOT,
                       capture_output=True)
    site = venv / "lib" / f"python{sys.version_info[0]}.{sys.version_info[1]}" / "site-packages"
    same_as_batch(str(venv / "bin" / "python"), site, tmp_path / "table.npy", env)

    # The notebook with the kernel registered from the environment, and nothing else that could
    # import hydral.
    notebook = ROOT / "examples" / "first_steps.ipynb"
    done = subprocess.run(
        ["/usr/bin/python3", "-m", "nbconvert", "--to", "notebook", "--execute",
         "--ExecutePreprocessor.kernel_name=hydral", "--ExecutePreprocessor.timeout=300",
         "--output-dir", str(tmp_path), str(notebook)],
        env=dict(env, JUPYTER_PATH=str(jupyter / "share" / "jupyter"), MPLBACKEND="Agg",
                 PYDEVD_DISABLE_FILE_VALIDATION="1"),
        capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr[-3000:]
