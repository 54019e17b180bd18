"""`pip install` builds offline with Debian's setuptools, and the installed module is the same
model to the bit."""

from __future__ import annotations

import os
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


def test_pip_installs_offline_a_module_that_computes_the_same(tmp_path: Path):
    target = tmp_path / "site"
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL="2", PIP_NO_INDEX="1")
    env.pop("PYTHONPATH", None)
    subprocess.run(
        [sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-deps",
         "--target", str(target), str(ROOT / "python")],
        check=True, env=env, capture_output=True,
    )
    subprocess.run([sys.executable, "-c", PROBE, str(target), str(tmp_path / "table.npy")],
                   check=True, env=dict(env, PYTHONPATH=str(target)))
    installed = np.load(tmp_path / "table.npy")
    batch = run_batch("--preset", "4", "--hours", "48", "--interval", "15", "--every", "8")
    np.testing.assert_array_equal(installed.view(np.uint32), batch.values.view(np.uint32))
