"""Saved, pickled and copied patients run on exactly as the original; the model runs unlocked."""

from __future__ import annotations

import copy
import json
import math
import pickle
import re
import struct
import sys
import threading
import zlib

import numpy as np
import pandas as pd
import pytest

import hydral


def busy_patient() -> hydral.Patient:
    """A patient with everything a copy must keep: a preset, an order half given, a store, a
    flattened daily pattern (a run with the rhythm suppressed keeps it flat for good)."""
    patient = hydral.Patient(preset=3)
    patient.give_fluid("plasma", 500, hours=6)
    patient.run(3, interval_minutes=15)
    patient.store()
    patient["V101"] = 2
    patient.run(1)
    patient["V101"] = 1
    return patient


@pytest.mark.parametrize(
    "round_trip",
    [
        lambda p: hydral.Patient.load(p.save()),
        lambda p: pickle.loads(pickle.dumps(p)),
        copy.deepcopy,
        copy.copy,
        lambda p: hydral.Patient.from_dict(json.loads(json.dumps(p.to_dict(), allow_nan=False))),
    ],
    ids=["save-load", "pickle", "deepcopy", "copy", "dict-json"],
)
def test_a_round_trip_continues_identically(round_trip):
    original = busy_patient()
    twin = round_trip(original)
    assert twin.save() == original.save()
    # Independent from here on, and the same to the bit.
    pd.testing.assert_frame_equal(twin.run(30, 15, 7), original.run(30, 15, 7))
    original.restore()
    twin.restore()
    pd.testing.assert_frame_equal(twin.run(5), original.run(5))
    twin["contractility_factor"] = 50
    assert original["contractility_factor"] == 60


def resealed(data: bytes) -> bytes:
    """The bytes with their checksum made to fit them, as a careless writer would do it."""
    body = data[:-4]
    return body + zlib.crc32(body).to_bytes(4, "little")


def with_float(data: bytes, at: int, value: float) -> bytes:
    return resealed(data[:at] + struct.pack("<f", value) + data[at + 4:])


V4_AT = 6 + 3 * 4  # the header, then V1, V2, V3
DAY_AT = 6 + 408 * 4  # the header, the state, both reference states, the daily pattern


@pytest.mark.parametrize(
    "damage, reason",
    [
        (lambda good: b"", "not a saved hydral patient"),
        (lambda good: b"XYDS" + good[4:], "not a saved hydral patient"),
        (lambda good: good[:4] + b"\x07\x00" + good[6:], "of format 7, which this version cannot"),
        (lambda good: good[:-1], "the saved patient is damaged: its checksum does not match"),
        (lambda good: resealed(good + b"\0"), "the saved patient is damaged: it has bytes after"),
        (lambda good: good[:100] + bytes([good[100] ^ 4]) + good[101:], "checksum does not match"),
        (lambda good: with_float(good, V4_AT, math.nan),
         "the saved patient is damaged: V4 must be a number between 0 and 1000, not nan"),
        (lambda good: resealed(good[:DAY_AT] + b"\0\0" + good[DAY_AT + 2:]),
         "the saved patient is damaged: the clock reads day 0"),
    ],
    ids=["empty", "magic", "format", "short", "long", "flipped", "nan-factor", "day-0"],
)
def test_bytes_that_are_not_a_saved_patient_are_refused_saying_why(damage, reason):
    data = damage(hydral.Patient().save())
    for load in (hydral.Patient.load, lambda data: pickle.loads(pickled(data))):
        with pytest.raises(ValueError, match=re.escape(reason)):
            load(data)
    with pytest.raises(TypeError):
        hydral.Patient.load("text")


class Pickled:
    """Pickles as a patient whose saved bytes are `data`: unpickling hands them to load."""

    def __init__(self, data: bytes) -> None:
        self.data = data

    def __reduce__(self):
        return hydral.Patient.__new__, (hydral.Patient,), self.data


def pickled(data: bytes) -> bytes:
    return pickle.dumps(Pickled(data))


def random_flips(data: bytes, rng: np.random.Generator) -> bytes:
    flipped = bytearray(data)
    for bit in rng.choice(len(data) * 8, size=rng.integers(1, 4), replace=False):
        flipped[bit // 8] ^= 1 << (bit % 8)
    return bytes(flipped)


def test_random_bit_flips_never_load_a_patient_with_values_no_run_reaches():
    rng = np.random.default_rng(16)
    good = busy_patient().save()
    finite_before = np.isfinite(busy_patient().state).all()
    assert finite_before
    for _ in range(3000):
        # As damaged on disk: the checksum sees every one. As damaged and resealed: every value a
        # change sets is judged, and what loads saves back to the same bytes.
        for damaged, sealed in ((random_flips(good, rng), False),
                                (resealed(random_flips(good[:-4], rng) + good[-4:]), True)):
            try:
                patient = hydral.Patient.load(damaged)
            except ValueError as refusal:
                assert str(refusal).startswith(("the saved patient is damaged", "these bytes"))
                continue
            assert sealed, "a flipped bit got past the checksum"
            assert patient.save() == damaged
            # What only a change sets (factors, settings, fixed and spare values) lies within
            # the change limits, or is the value a new subject starts with.
            variables = hydral.variables
            set_only = variables.kind.isin(["F", "F*", "C", "K", "X"]).to_numpy()
            values = patient.state[set_only]
            chosen = variables[set_only]
            within = (values >= chosen.lowest.to_numpy()) & (values <= chosen.highest.to_numpy())
            reference = values == chosen.diurnal_reference.to_numpy(np.float32)
            assert (within | reference).all()


def test_a_patient_the_model_filled_with_nan_still_loads():
    # No arterial resistance: most of the state is NaN within the hour, the patient dies, and
    # run on after that death it is judged alive. Bytes that save made always load.
    patient = hydral.Patient()
    patient["arterial_resistance_factor"] = 0
    patient.run(1)
    assert not patient.alive
    patient.run(1)
    assert patient.alive and math.isnan(patient["mean_arterial_pressure"])
    assert hydral.Patient.load(patient.save()).save() == patient.save()
    assert pickle.loads(pickle.dumps(patient)).save() == patient.save()
    # Strict JSON has no NaN: the dict keeps its bits as text.
    state = json.loads(json.dumps(patient.to_dict(), allow_nan=False))
    assert state["variables"]["V48"].startswith("float:0x")
    assert hydral.Patient.from_dict(state).save() == patient.save()


def test_the_readable_state_names_what_it_holds():
    patient = hydral.Patient(preset=2)
    patient.run(30)
    state = patient.to_dict()
    assert (state["kind"], state["version"]) == ("hydral patient", 1)
    assert (state["settings"]["day"], state["settings"]["hour"]) == (2, 12)
    assert state["variables"]["V48"] == float(patient["V48"])
    assert state["stored"]["settings"]["day"] == 1


def edited(change) -> dict:
    state = hydral.Patient().to_dict()
    change(state)
    return state


@pytest.mark.parametrize("change, reason", [
    (lambda s: s.update(version=2), "of version 2, which this version cannot read"),
    (lambda s: s.pop("kind"), "not a readable hydral patient"),
    (lambda s: s.pop("stored"), "has no 'stored'"),
    (lambda s: s["variables"].pop("V7"), "maps each of V1..V120 to its value, once"),
    (lambda s: s["variables"].update(V48=0.1), "a float the model can hold"),
    (lambda s: s["variables"].update(V48="78"), "a float the model can hold"),
    (lambda s: s["settings"].update(day=1 << 20), "out of the range it is saved in"),
    (lambda s: s["settings"].update(day=1.5), "must be a whole number"),
    (lambda s: s["control"].update(silent_run=2), "must be a bool"),
    # The model's own judgement of the bytes, as for a loaded file.
    (lambda s: s["variables"].update(V6=31.0), "V6"),
    (lambda s: s["settings"].update(hour=24), "clock"),
])
def test_a_dict_that_to_dict_did_not_make_is_refused_saying_why(change, reason):
    with pytest.raises(ValueError, match=re.escape(reason)):
        hydral.Patient.from_dict(edited(change))


def test_the_model_runs_without_the_interpreter_lock():
    # With thread switches all but switched off, a thread holding the interpreter lock keeps it
    # until it lets go of its own accord. The main thread, woken by the worker just before its
    # run, can then only note that it ran while the worker's run lets go of the lock; and the
    # worker can only read the note once it has the lock back.
    patient = hydral.Patient()
    started = threading.Event()
    notes = {"main ran": False}

    def long_run():
        started.set()
        patient.run(87600, interval_minutes=5, every=10**9)  # ten years, a million iterations
        notes["seen after the run"] = notes["main ran"]

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        worker = threading.Thread(target=long_run)
        worker.start()
        started.wait()
        notes["main ran"] = True
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert notes["seen after the run"]
