"""Shared helpers: the program's batch mode, run as a tutor's script would run it."""

from __future__ import annotations

import os
import subprocess
from dataclasses import dataclass
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(os.environ.get("HYDRAL_ROOT", Path(__file__).resolve().parents[2]))


@dataclass
class BatchTable:
    clock: np.ndarray  # (rows, 4): day, hour, minute, status
    values: np.ndarray  # (rows, 120) float32
    stderr: str

    @property
    def hours(self) -> np.ndarray:
        day, hour, minute = self.clock[:, 0], self.clock[:, 1], self.clock[:, 2]
        return (day - 1) * 24.0 + hour + minute / 60.0


def _executable() -> Path:
    given = os.environ.get("HYDRAL_EXECUTABLE")
    path = Path(given) if given else ROOT / "build" / "ci" / "src" / "app" / "hydral"
    if not path.exists():
        pytest.fail(f"no hydral program at {path}: build it, or set HYDRAL_EXECUTABLE")
    return path


def run_batch(*args: str) -> BatchTable:
    """The batch CSV of `args`, its values read back as the float32 the program printed."""
    done = subprocess.run(
        [str(_executable()), "--batch", *args, "--csv", "-"],
        capture_output=True, text=True, check=False,
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("day,hour,minute,status,V1,")
    rows = [line.split(",") for line in lines[1:]]
    clock = np.array([[int(f) for f in row[:4]] for row in rows], dtype=np.int64)
    values = np.array([row[4:] for row in rows], dtype=np.float32)
    return BatchTable(clock, values, done.stderr)


def batch_failure(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([str(_executable()), "--batch", *args, "--csv", "-"],
                          capture_output=True, text=True, check=False)
