"""Progress bars for long work: off in scripts, on in a notebook's kernel, as the caller says."""

from __future__ import annotations

import sys
from typing import Any, Callable, Optional

from ._catalogue import yes_or_no


def in_notebook() -> bool:
    """True in a Jupyter (IPython) kernel: its shell has a kernel; a terminal IPython has none."""
    ipython = sys.modules.get("IPython")
    shell = getattr(ipython, "get_ipython", lambda: None)() if ipython is not None else None
    return getattr(shell, "kernel", None) is not None


def _bar_class(notebook: bool) -> Any:
    # A notebook's bar is a widget, which needs ipywidgets; without it, the text bar.
    if notebook:
        try:
            import ipywidgets  # noqa: F401
            from tqdm.notebook import tqdm as widget_bar

            return widget_bar
        except ImportError:
            pass
    from tqdm.std import tqdm as text_bar

    return text_bar


class Progress:
    """A bar of `total` steps (None: not yet known) when progress is asked for (`progress` True, or None in a
    notebook), nothing otherwise; closed on leaving the `with`."""

    def __init__(self, progress: Optional[bool], total: Optional[int], unit: str,
                 description: str) -> None:
        notebook = in_notebook()
        shown = notebook if progress is None else yes_or_no(progress, "progress")
        self._bar: Any = None
        if shown:
            self._bar = _bar_class(notebook)(total=total, unit=unit, desc=description)

    def advance(self, steps: int) -> None:
        if self._bar is not None:
            self._bar.update(steps)

    def reach(self, done: int, total: int) -> None:
        """Moves the bar to `done` of `total`, as a native run reports it."""
        if self._bar is not None:
            self._bar.total = total
            self._bar.update(done - self._bar.n)

    def callback(self) -> Optional[Callable[[int, int], None]]:
        return None if self._bar is None else self.reach

    def __enter__(self) -> "Progress":
        return self

    def __exit__(self, *exception: object) -> None:
        if self._bar is not None:
            self._bar.close()
