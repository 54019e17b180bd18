"""Makes the figure of the worked example in docs/python.md: ten days of salt loading at five
levels of cardiac contractility, mean arterial pressure and extracellular volume at the end.

    PYTHONPATH=build/default/python /usr/bin/python3 docs/python/salt_loading.py [--help] [OUTPUT.png]

The default output is salt_loading.png beside this script. The figure is made from the model
every time; never edit it by hand.
"""

from __future__ import annotations

import argparse
import itertools
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import pandas as pd  # noqa: E402

import hydral  # noqa: E402

SODIUM = [10, 50, 100, 140, 200, 300, 400]  # diet, mmol/day
CONTRACTILITY = [30, 45, 60, 80, 100]  # % normal


def dose_response() -> pd.DataFrame:
    grid = pd.DataFrame(list(itertools.product(SODIUM, CONTRACTILITY)),
                        columns=["diet_sodium", "contractility_factor"])
    outcomes = hydral.population(grid, hours=240,
                                 outcomes=["mean_arterial_pressure", "extracellular_volume"])
    return grid.join(outcomes)


def draw(table: pd.DataFrame, output: Path) -> None:
    figure, (pressure, volume) = plt.subplots(1, 2, figsize=(10, 4.2), dpi=100)
    for contractility, rows in table.groupby("contractility_factor"):
        for axes, column in ((pressure, "mean_arterial_pressure"), (volume, "extracellular_volume")):
            line, = axes.plot(rows.diet_sodium, rows[column], marker="o",
                              label=f"{contractility} %")
            dead = rows[~rows.alive]
            axes.plot(dead.diet_sodium, dead[column], linestyle="none", marker="x",
                      markersize=10, color=line.get_color())
    pressure.set_ylabel("mean arterial pressure, mm Hg (V48)")
    volume.set_ylabel("extracellular fluid volume, ml (V49)")
    for axes in (pressure, volume):
        axes.set_xlabel("dietary sodium, mmol/day (V1)")
        axes.grid(alpha=0.3)
    pressure.legend(title="contractility (V4)", fontsize="small")
    figure.suptitle("Ten days of salt loading (x: died before the tenth day, value at death)")
    figure.tight_layout()
    # No software version in the file: the same model and plotting library give the same bytes.
    figure.savefig(output, metadata={"Software": None})
    plt.close(figure)


def arguments(argv: list[str] | None = None) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        description="Draws the worked example of the Python guide: mean arterial pressure and "
        "extracellular volume after ten days, by dietary sodium, one line per contractility.")
    parser.add_argument("output", nargs="?", type=Path, default=Path(__file__).with_suffix(".png"),
                        help="the PNG file to write (default: salt_loading.png beside this script)")
    return parser.parse_args(argv)


def main() -> None:
    output = arguments().output
    draw(dose_response(), output)


if __name__ == "__main__":
    main()
