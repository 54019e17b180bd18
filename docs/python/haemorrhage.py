"""Makes the cohort figure of docs/python.md: haemorrhages of six sizes, each patient with a
scenario of its own, mean arterial pressure over two days without and with a litre of saline.

    PYTHONPATH=build/default/python /usr/bin/python3 docs/python/haemorrhage.py [--help] [OUTPUT.png]

The default output is haemorrhage.png beside this script. The figure is made from the model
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

BLEEDS = [0, 500, 1000, 1500, 2000, 2500]  # ml of whole blood over one hour, at 2 hours


def scenario(bleed: float, saline: bool) -> hydral.Scenario:
    made = hydral.Scenario(hours=48, interval_minutes=30).withdraw(2, bleed, hours=1)
    return made.fluid(4, "isotonic_saline", 1000, hours=2) if saline else made


def cohort() -> tuple[pd.DataFrame, pd.DataFrame, pd.DataFrame]:
    patients = pd.DataFrame(list(itertools.product(BLEEDS, [False, True])),
                            columns=["bleed", "saline"])
    table, courses = hydral.population(
        None, scenarios=[scenario(b, s) for b, s in zip(patients.bleed, patients.saline)],
        outcomes=["mean_arterial_pressure"], summaries=["mean_arterial_pressure"],
        courses=["mean_arterial_pressure"], include_start=True, death=True)
    return patients, table, courses


def draw(patients: pd.DataFrame, table: pd.DataFrame, courses: pd.DataFrame,
         output: Path) -> None:
    figure, panels = plt.subplots(1, 2, figsize=(10, 4.2), dpi=100, sharey=True)
    for axes, saline in zip(panels, (False, True)):
        for i in patients.index[patients.saline == saline]:
            rows = courses.loc[i]
            lowest = table.loc[i, "mean_arterial_pressure_min"]
            line, = axes.plot(rows.hours - 6.0, rows.mean_arterial_pressure,
                              label=f"{patients.bleed[i]} ml (lowest {lowest:.0f})")
            dead = rows[rows.status == 2]
            axes.plot(dead.hours - 6.0, dead.mean_arterial_pressure, linestyle="none",
                      marker="x", markersize=10, color=line.get_color())
        axes.set_title("a litre of saline over 2 hours, from hour 4" if saline else "no fluid")
        axes.set_xlabel("hours from the start (bleeding from hour 2 to 3)")
        axes.grid(alpha=0.3)
        axes.legend(title="haemorrhage", fontsize="small")
    panels[0].set_ylabel("mean arterial pressure, mm Hg (V48)")
    figure.suptitle("A haemorrhage cohort, one scenario per patient (x: a death, which ends its "
                    "stretch)")
    figure.tight_layout()
    # No software version in the file: the same model and plotting library give the same bytes.
    figure.savefig(output, metadata={"Software": None})
    plt.close(figure)


def arguments(argv: list[str] | None = None) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        description="Draws the cohort figure of the Python guide: mean arterial pressure over "
        "two days after haemorrhages of six sizes, without and with saline.")
    parser.add_argument("output", nargs="?", type=Path, default=Path(__file__).with_suffix(".png"),
                        help="the PNG file to write (default: haemorrhage.png beside this script)")
    return parser.parse_args(argv)


def main() -> None:
    draw(*cohort(), arguments().output)


if __name__ == "__main__":
    main()
