"""Where a run ends and what it refuses: the same rule, and the same words, as the batch mode."""

from __future__ import annotations

import numpy as np
import pytest

import hydral
from conftest import batch_failure, run_batch


def test_a_restore_after_a_death_revives_the_patient_as_in_the_batch():
    batch = run_batch(
        "--steady", "--hours", "24", "--every", "24",
        "--at", "2", "--set", "4=0", "--at", "6", "--restore",
    )
    patient = hydral.Patient(diurnal=False)
    parts = [patient.run(2, every=24, include_start=True)]
    patient[4] = 0
    parts.append(patient.run(4, every=24))
    assert not patient.alive
    patient.restore()
    parts.append(patient.run(18, every=24))
    table = np.concatenate([part.to_numpy() for part in parts])
    np.testing.assert_array_equal(table.view(np.uint32), batch.values.view(np.uint32))
    assert list(batch.clock[:, 3]) == [1, 1, 2, 1]
    assert patient.alive


@pytest.mark.parametrize(
    "batch_args, run, words",
    [
        (["--every", "0"], dict(hours=24, every=0),
         "every must be a whole number of iterations between 1 and 2147483647"),
        (["--hours", "786402"], dict(hours=786402),
         "a run of 786402 hours would take the clock past day 32767, the last it counts "
         "(it stands at day 1, 06:00)"),
    ],
    ids=["every", "clock"],
)
def test_a_refusal_has_the_batch_words(batch_args, run, words):
    with pytest.raises(ValueError) as refused:
        hydral.Patient().run(**run)
    assert words in str(refused.value)
    refused_in_batch = batch_failure(*batch_args)
    assert refused_in_batch.returncode == 2
    assert words in refused_in_batch.stderr
