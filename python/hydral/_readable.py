"""A patient as a readable, JSON-serialisable dict, and back: the fields of the saved bytes by name.

The dict is made from the bytes ``save`` writes and turned back into those bytes, which the model
then judges as it judges any saved patient: so a dict loads only if its bytes would, and a loaded
patient runs on exactly as the saved one would have. Every float is the float the model holds:
a finite one as a JSON number (float32 widens to a double exactly, and JSON writes a double's
shortest repr, which reads back to the same double), anything else as the text "float:0x<bits>"
so that NaN and infinity survive strict JSON with their bits.
"""

from __future__ import annotations

import math
import struct
import zlib
from typing import Any, Iterator

from . import _core

VARIABLE_COUNT = _core.VARIABLE_COUNT

#: The version of the dict's layout; ``from_dict`` reads this one only.
VERSION = 1
KIND = "hydral patient"

_MAGIC = b"HYDS"
_BYTES_FORMAT = 2
_HOURS = 24
_CAUSE_SLOTS = 11
_SETTING_WORDS = ("day", "hour", "minute", "print_code", "iterations_per_run", "preset_history",
                  "display_mode")
_SELECTED = 8


class _Reader:
    def __init__(self, data: bytes) -> None:
        self._data, self._at = data, 0

    def take(self, layout: str) -> tuple[Any, ...]:
        values = struct.unpack_from("<" + layout, self._data, self._at)
        self._at += struct.calcsize("<" + layout)
        return values

    def floats(self, count: int) -> list[Any]:
        return [_float_out(v) for v in self.take(f"{count}I")]


def _float_out(bits: int) -> Any:
    value: float = struct.unpack("<f", struct.pack("<I", bits))[0]
    return value if math.isfinite(value) else f"float:0x{bits:08x}"


def _float_in(value: Any, where: str) -> int:
    if isinstance(value, str) and value.startswith("float:0x"):
        try:
            bits = int(value[len("float:0x"):], 16)
        except ValueError:
            bits = -1
        if 0 <= bits <= 0xFFFFFFFF:
            return bits
    elif isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value):
        as_float32 = struct.unpack("<f", struct.pack("<f", value))[0]
        if as_float32 == value:
            word: int = struct.unpack("<I", struct.pack("<f", value))[0]
            return word
    raise ValueError(f"{where} must be a float the model can hold (a number, or "
                     f'"float:0x" and its 8 hex digits), not {value!r}')


def _settings_out(r: _Reader) -> dict[str, Any]:
    words = r.take(f"{len(_SETTING_WORDS)}h")
    out: dict[str, Any] = dict(zip(_SETTING_WORDS, words))
    out["selected_codes"] = list(r.take(f"{_SELECTED}h"))
    last_severe, last_mild, lines, new_day = r.take("BBhh")
    out.update(last_severe=bool(last_severe), last_mild=bool(last_mild), table_line_count=lines,
               new_day=new_day)
    return out


def _variables_out(r: _Reader) -> dict[str, Any]:
    return {f"V{code}": v for code, v in enumerate(r.floats(VARIABLE_COUNT), start=1)}


def to_dict(data: bytes) -> dict[str, Any]:
    """The saved bytes of a patient as the readable dict."""
    r = _Reader(data)
    magic, version = r.take("4sH")
    assert magic == _MAGIC and version == _BYTES_FORMAT, "save writes its own format"
    variables = _variables_out(r)
    diurnal, steady = r.floats(VARIABLE_COUNT), r.floats(VARIABLE_COUNT)
    pattern = r.floats(2 * _HOURS)
    settings = _settings_out(r)
    text_screen, message_level, silent = r.take("BhB")
    status, lines_since_output, cause_count = r.take("hhB")
    causes = list(r.take(f"{_CAUSE_SLOTS}B"))
    stored_settings = _settings_out(r)
    stored_variables = _variables_out(r)
    return {
        "kind": KIND,
        "version": VERSION,
        "variables": variables,
        "settings": settings,
        "status": status,
        "death_findings": {"count": cause_count, "slots": causes},
        "references": {"diurnal": diurnal, "steady": steady},
        "daily_pattern": [{"activity": pattern[2 * h], "intake": pattern[2 * h + 1]}
                          for h in range(_HOURS)],
        "control": {"text_screen_active": bool(text_screen), "message_level": message_level,
                    "silent_run": bool(silent)},
        "lines_since_output": lines_since_output,
        "stored": {"settings": stored_settings, "variables": stored_variables},
    }


def _field(where: dict[str, Any], name: str, path: str, kind: type) -> Any:
    if not isinstance(where, dict):
        raise ValueError(f"{path} must be a dict, not {type(where).__name__}")
    if name not in where:
        raise ValueError(f"the readable patient has no {path}{name!r}")
    value = where[name]
    if kind is int and (isinstance(value, bool) or not isinstance(value, int)):
        raise ValueError(f"{path}{name!r} must be a whole number, not {value!r}")
    if kind is not int and not isinstance(value, kind):
        raise ValueError(f"{path}{name!r} must be a {kind.__name__}, not {value!r}")
    return value


def _word(value: int, where: str, layout: str) -> bytes:
    try:
        return struct.pack("<" + layout, value)
    except struct.error:
        raise ValueError(f"{where} is out of the range it is saved in: {value}") from None


def _settings_in(s: dict[str, Any], path: str) -> Iterator[bytes]:
    for name in _SETTING_WORDS:
        yield _word(_field(s, name, path, int), path + name, "h")
    codes = _field(s, "selected_codes", path, list)
    if len(codes) != _SELECTED:
        raise ValueError(f"{path}'selected_codes' holds {_SELECTED} codes, not {len(codes)}")
    for code in codes:
        yield _word(_field({"code": code}, "code", path + "selected_codes ", int),
                    path + "selected_codes", "h")
    yield bytes([_field(s, "last_severe", path, bool), _field(s, "last_mild", path, bool)])
    yield _word(_field(s, "table_line_count", path, int), path + "table_line_count", "h")
    yield _word(_field(s, "new_day", path, int), path + "new_day", "h")


def _floats_in(values: list[Any], count: int, where: str) -> Iterator[bytes]:
    if len(values) != count:
        raise ValueError(f"{where} holds {count} values, not {len(values)}")
    for i, value in enumerate(values):
        yield struct.pack("<I", _float_in(value, f"{where}[{i}]"))


def _variables_in(variables: dict[str, Any], where: str) -> Iterator[bytes]:
    expected = [f"V{code}" for code in range(1, VARIABLE_COUNT + 1)]
    if sorted(variables) != sorted(expected):
        raise ValueError(f"{where} maps each of V1..V{VARIABLE_COUNT} to its value, once")
    for code in expected:
        yield struct.pack("<I", _float_in(variables[code], f"{where}[{code!r}]"))


def _body(d: dict[str, Any]) -> Iterator[bytes]:
    yield from _variables_in(_field(d, "variables", "", dict), "'variables'")
    references = _field(d, "references", "", dict)
    for name in ("diurnal", "steady"):
        yield from _floats_in(_field(references, name, "'references' ", list), VARIABLE_COUNT,
                              f"'references' {name!r}")
    pattern = _field(d, "daily_pattern", "", list)
    if len(pattern) != _HOURS:
        raise ValueError(f"'daily_pattern' holds {_HOURS} hours, not {len(pattern)}")
    for h, hour in enumerate(pattern):
        for name in ("activity", "intake"):
            value = _field(hour, name, f"'daily_pattern'[{h}] ", object)
            yield struct.pack("<I", _float_in(value, f"'daily_pattern'[{h}] {name!r}"))
    yield from _settings_in(_field(d, "settings", "", dict), "'settings' ")
    control = _field(d, "control", "", dict)
    yield bytes([_field(control, "text_screen_active", "'control' ", bool)])
    yield _word(_field(control, "message_level", "'control' ", int), "'control' message_level",
                "h")
    yield bytes([_field(control, "silent_run", "'control' ", bool)])
    yield _word(_field(d, "status", "", int), "'status'", "h")
    yield _word(_field(d, "lines_since_output", "", int), "'lines_since_output'", "h")
    findings = _field(d, "death_findings", "", dict)
    slots = _field(findings, "slots", "'death_findings' ", list)
    if len(slots) != _CAUSE_SLOTS:
        raise ValueError(f"'death_findings' 'slots' holds {_CAUSE_SLOTS} causes, not {len(slots)}")
    for value in [_field(findings, "count", "'death_findings' ", int), *slots]:
        yield _word(_field({"cause": value}, "cause", "'death_findings' ", int),
                    "'death_findings'", "B")
    stored = _field(d, "stored", "", dict)
    yield from _settings_in(_field(stored, "settings", "'stored' ", dict), "'stored' 'settings' ")
    yield from _variables_in(_field(stored, "variables", "'stored' ", dict),
                             "'stored' 'variables'")


def to_bytes(d: Any) -> bytes:
    """The saved bytes of a readable dict; ValueError for a dict ``to_dict`` could not have
    made. The model judges the values when the bytes are loaded."""
    if not isinstance(d, dict):
        raise TypeError(f"from_dict takes a dict, not {type(d).__name__}")
    if d.get("kind") != KIND:
        raise ValueError(f"this dict is not a readable hydral patient (its 'kind' is not {KIND!r})")
    version = d.get("version")
    if version != VERSION:
        raise ValueError(f"this readable hydral patient is of version {version!r}, which this "
                         f"version cannot read (it reads version {VERSION})")
    sealed = _MAGIC + struct.pack("<H", _BYTES_FORMAT) + b"".join(_body(d))
    return sealed + struct.pack("<I", zlib.crc32(sealed))
