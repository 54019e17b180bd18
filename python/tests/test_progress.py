"""Progress bars: off in scripts, on in a notebook's kernel, as `progress=` says."""

from __future__ import annotations

import sys
import types

import pandas as pd
import pytest

import hydral
from hydral import _progress


def long_run(progress):
    return hydral.Patient().run(24 * 400, interval_minutes=5, every=10**9, progress=progress)


def small_population(progress):
    return hydral.population(pd.DataFrame({"V4": [60.0, 80.0, 100.0]}), 24, outcomes=["V48"],
                             chunk_size=1, progress=progress)


@pytest.mark.parametrize("work, progress, shows", [
    (long_run, True, "run: 100%|"),
    (long_run, False, None),
    (long_run, None, None),
    (small_population, True, "population: 100%|"),
    (small_population, None, None),
])
def test_a_bar_is_shown_when_asked_and_reaches_the_end(capsys, work, progress, shows):
    table = work(progress)
    assert len(table) >= 1
    err = capsys.readouterr().err
    if shows is None:
        assert err == ""
    else:
        assert shows in err.split("\r")[-1]


def test_a_bar_ends_where_a_death_ends_the_run(capsys):
    patient = hydral.Patient()
    patient["V5"] = 0
    table = patient.run(24 * 400, interval_minutes=5, progress=True)
    assert not patient.alive and len(table) < 12
    # A row after every iteration: as many iterations ran as there are rows, of 115200.
    assert f"| {len(table)}/115200 " in capsys.readouterr().err.split("\r")[-1]


class Shell:
    def __init__(self, kernel):
        self.kernel = kernel


@pytest.mark.parametrize("shell, expected", [
    (Shell(kernel=object()), True),   # a Jupyter kernel
    (Shell(kernel=None), False),      # IPython in a terminal
    (None, False),                    # IPython imported, no shell running
])
def test_a_notebook_is_told_by_its_kernel(monkeypatch, shell, expected):
    fake = types.ModuleType("IPython")
    fake.get_ipython = lambda: shell  # type: ignore[attr-defined]
    monkeypatch.setitem(sys.modules, "IPython", fake)
    assert _progress.in_notebook() is expected


def test_progress_is_a_flag():
    with pytest.raises(TypeError, match="progress is True or False, not 1"):
        hydral.Patient().run(1, progress=1)
    with pytest.raises(TypeError, match="progress is True or False"):
        small_population("yes")


def test_a_notebook_without_widgets_gets_the_text_bar(monkeypatch, capsys):
    fake = types.ModuleType("IPython")
    fake.get_ipython = lambda: Shell(kernel=object())  # type: ignore[attr-defined]
    monkeypatch.setitem(sys.modules, "IPython", fake)
    monkeypatch.setitem(sys.modules, "ipywidgets", None)  # importing it fails
    small_population(None)
    assert "population: 100%|" in capsys.readouterr().err
