"""Makes the figure of the sensitivity example in docs/python.md: the first-order and total Sobol
indices of mean arterial pressure and plasma sodium after three days, for all 25 factors.

    PYTHONPATH=build/default/python /usr/bin/python3 docs/python/sensitivity.py [--help] [--n N]
        [OUTPUT.png]

The default output is sensitivity.png beside this script. The figure is made from the model
every time; never edit it by hand.
"""

from __future__ import annotations

import argparse
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import pandas as pd  # noqa: E402

import hydral  # noqa: E402

HOURS = 72
OUTCOMES = ["mean_arterial_pressure", "plasma_sodium"]
# Factors whose normal value is zero (or near it) get a range of their own, in their units.
ABSOLUTE = {
    "diet_extra_potassium": (-20.0, 20.0),  # mmol/day
    "renal_artery_pressure_drop": (0.0, 5.0),  # mm Hg
    "tubular_sodium_loss": (0.0, 20.0),  # mg of frusemide a day
    "intrathoracic_pressure": (-4.0, 0.0),  # mm Hg, normal -2
    "baroreceptor_set_point": (-5.0, 5.0),  # mm Hg
    # Normally 24000 ml, above the 16000 a change may set; a cap this high seldom binds.
    "maximum_oral_intake": (12000.0, 16000.0),
    "obligatory_oral_intake": (0.0, 500.0),  # ml/day
}
FACTOR_SPREAD = 0.15  # the other factors: their normal value ± 15 %
STATE_SPREAD = 0.05  # the body's contents (kind FS): ± 5 %, as they drift in three days


def factor_ranges() -> dict[str, tuple[float, float]]:
    """Each of the 25 factors' ranges, around its value in the steady normal subject."""
    normal = hydral.Patient(diurnal=False)
    table = hydral.variables.iloc[:25]
    ranges: dict[str, tuple[float, float]] = {}
    for key, kind in zip(table["key"], table["kind"]):
        if key in ABSOLUTE:
            ranges[key] = ABSOLUTE[key]
            continue
        spread = STATE_SPREAD if kind == "FS" else FACTOR_SPREAD
        value = float(normal[key])
        ranges[key] = (value * (1 - spread), value * (1 + spread))
    return ranges


def indices(n: int) -> tuple[pd.DataFrame, int]:
    """The Sobol indices, and how many patients ran (every one of them stays alive)."""
    ran = []

    def model(points: pd.DataFrame) -> pd.DataFrame:
        table = hydral.population(points, HOURS, outcomes=OUTCOMES, diurnal=False, death=True)
        died = int(table["died_at"].notna().sum())  # the hour of a first death, if any
        if died:
            raise SystemExit(f"{died} of {len(table)} patients died: narrow the ranges")
        ran.append(len(table))
        return table[OUTCOMES]

    found = hydral.sensitivity(factor_ranges(), OUTCOMES, n, function=model, seed=3)
    return found, sum(ran)


def draw(found: pd.DataFrame, patients: int, output: Path) -> None:
    figure, panels = plt.subplots(1, 2, figsize=(11, 7.5), dpi=100, sharey=False)
    titles = {"mean_arterial_pressure": "mean arterial pressure (V48)",
              "plasma_sodium": "plasma sodium (V32)"}
    for axes, outcome in zip(panels, OUTCOMES):
        table = found.loc[outcome].sort_values("ST")
        rows = range(len(table))
        for shift, (index, colour) in zip((-0.2, 0.2), (("S1", "tab:blue"), ("ST", "tab:orange"))):
            errors = [(table[index] - table[f"{index}_low"]).clip(lower=0),
                      (table[f"{index}_high"] - table[index]).clip(lower=0)]
            axes.barh([r + shift for r in rows], table[index], height=0.4, xerr=errors,
                      color=colour, ecolor="0.3", capsize=2,
                      label={"S1": "first-order", "ST": "total"}[index])
        axes.set_yticks(list(rows), list(table.index), fontsize="small")
        axes.axvline(0, color="0.5", linewidth=0.8)
        axes.set_xlim(-0.1, 1.0)
        axes.set_title(titles[outcome])
        axes.set_xlabel("Sobol index (95 % bootstrap interval)")
        axes.grid(axis="x", alpha=0.3)
    panels[0].legend(loc="lower right")
    figure.suptitle(f"What moves the steady normal subject after three days: 25 factors, "
                    f"{patients} patients, none died")
    figure.tight_layout()
    # No software version in the file: the same model and plotting library give the same bytes.
    figure.savefig(output, metadata={"Software": None})
    plt.close(figure)


def power_of_two(text: str) -> int:
    value = int(text) if text.isdigit() else 0
    if value < 1 or value & (value - 1):
        raise argparse.ArgumentTypeError(f"a power of two is needed, not {text!r}")
    return value


def arguments(argv: list[str] | None = None) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        description="Draws the sensitivity example of the Python guide: the Sobol indices of mean "
        "arterial pressure and plasma sodium after three days for the 25 factors.")
    parser.add_argument("output", nargs="?", type=Path, default=Path(__file__).with_suffix(".png"),
                        help="the PNG file to write (default: sensitivity.png beside this script)")
    parser.add_argument("--n", type=power_of_two, default=1024,
                        help="the rows of each Sobol sample, a power of two (default 1024)")
    return parser.parse_args(argv)


def main() -> None:
    options = arguments()
    found, patients = indices(options.n)
    draw(found, patients, options.output)


if __name__ == "__main__":
    main()
