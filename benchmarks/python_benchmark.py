"""The Python package against the model's own benchmark, and a population on one core, on all
cores and on a Dask LocalCluster.

    PYTHONPATH=build/default/python /usr/bin/python3 benchmarks/python_benchmark.py \
        [--model-benchmark build/default/benchmarks/model_benchmark] [--patients 10000] \
        [--workers N] [--repetitions 200] [--no-dask]

1. Patient.run(240, interval_minutes=5), the whole call with its DataFrame of 2880 rows, against
   BM_RunModel240HoursAt5Minutes/1 (the same run in one call of the model, no rows kept), measured
   before and after the Python figure so a change of the machine's load shows as a spread.
2. hydral.population of --patients random patients (contractility, arterial resistance, dietary
   sodium), 240 hours at 60 minutes each: wall time on one thread, on --workers threads (default:
   every core), and on a LocalCluster of --workers single-threaded worker processes (its start-up
   timed apart). The three tables must be equal to the bit.

Speed is a matter for benchmarks, never for the tests: nothing here fails on a slow figure.
"""

from __future__ import annotations

import argparse
import json
import os
import statistics
import subprocess
import time
from pathlib import Path

import numpy as np
import pandas as pd

import hydral

ROOT = Path(__file__).resolve().parents[1]


def model_benchmark_ms(executable: Path) -> float:
    done = subprocess.run(
        [str(executable), "--benchmark_filter=BM_RunModel240HoursAt5Minutes/1$",
         "--benchmark_repetitions=5", "--benchmark_format=json"],
        capture_output=True, text=True, check=True,
    )
    runs = [b for b in json.loads(done.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    return statistics.median(b["real_time"] for b in runs)  # the benchmark reports milliseconds


def python_run_ms(repetitions: int) -> float:
    start = hydral.Patient()
    times = []
    for _ in range(repetitions):
        patient = start.copy()
        began = time.perf_counter()
        patient.run(240, interval_minutes=5)
        times.append(time.perf_counter() - began)
    return statistics.median(times) * 1e3


def draws(count: int) -> pd.DataFrame:
    rng = np.random.default_rng(2024)
    return pd.DataFrame({
        "contractility_factor": rng.uniform(40.0, 160.0, count),
        "arterial_resistance_factor": rng.uniform(60.0, 180.0, count),
        "diet_sodium": rng.uniform(20.0, 400.0, count),
    })


def timed(call):
    began = time.perf_counter()
    result = call()
    return result, time.perf_counter() - began


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--model-benchmark", type=Path,
                        default=ROOT / "build" / "default" / "benchmarks" / "model_benchmark")
    parser.add_argument("--patients", type=int, default=10_000)
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--repetitions", type=int, default=200)
    parser.add_argument("--no-dask", action="store_true")
    options = parser.parse_args()

    print(f"load average before: {os.getloadavg()}")
    before = model_benchmark_ms(options.model_benchmark)
    python = python_run_ms(options.repetitions)
    after = model_benchmark_ms(options.model_benchmark)
    model = (before + after) / 2
    print(f"240 h at 5 min: model {before:.3f} / {after:.3f} ms, Python run {python:.3f} ms,"
          f" ratio {python / model:.2f}")

    table = draws(options.patients)
    run = dict(hours=240, interval_minutes=60)
    one, one_time = timed(lambda: hydral.population(table, **run, max_workers=1))
    many, many_time = timed(lambda: hydral.population(table, **run, max_workers=options.workers))
    pd.testing.assert_frame_equal(one, many)
    print(f"population of {options.patients} x 240 h at 60 min: 1 thread {one_time:.2f} s,"
          f" {options.workers} threads {many_time:.2f} s, scaling {one_time / many_time:.2f}")

    if not options.no_dask:
        from distributed import Client, LocalCluster

        (cluster, client), start_time = timed(lambda: (
            lambda c: (c, Client(c)))(LocalCluster(n_workers=options.workers,
                                                   threads_per_worker=1, dashboard_address=None)))
        with cluster, client:
            on_dask, dask_time = timed(lambda: hydral.population(table, **run, client=client))
        pd.testing.assert_frame_equal(on_dask, many)
        print(f"  Dask LocalCluster of {options.workers} workers: {dask_time:.2f} s"
              f" (cluster start-up {start_time:.2f} s), same table to the bit")
    print(f"load average after: {os.getloadavg()}")


if __name__ == "__main__":
    main()
