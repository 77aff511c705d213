#!/usr/bin/env python3
"""Every real table exported as an XLSX workbook and read back by
openpyxl: one row per record below a frozen header row of the field names,
every cell of the type and value the JSON Lines export gives (numbers as
numbers, dates and times as dates with a format, booleans, text whole up to
what a cell holds); then a table of more records than a sheet holds goes on
to a second sheet with its own header.

Usage: xlsx_check.py TOOL REAL_TABLES_DIR
Exit status 77 (skipped) when openpyxl or the real tables are absent,
except in CI.
"""
import datetime
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal

from check_outcome import finish, skip

CELL_CHARACTERS = 32767
SHEET_ROWS = 1048576



def same(exported, cell):
    value = cell.value
    if exported is None or exported == "":
        # A sheet's empty text is an empty cell.
        return value is None
    if isinstance(exported, bool):
        return cell.data_type == "b" and value is exported
    if isinstance(exported, (int, Decimal)) and cell.data_type == "n":
        # A spreadsheet keeps a double, written with 16 digits.
        return math.isclose(float(exported), value, rel_tol=1e-15, abs_tol=0)
    if isinstance(exported, str) and cell.is_date:
        return same_moment(exported, value)
    if isinstance(exported, str) and isinstance(value, str):
        # Control characters stand as OOXML escapes, which spreadsheets read
        # as the characters (openpyxl leaves them).
        value = re.sub(r"_x([0-9A-F]{4})_", lambda m: chr(int(m.group(1), 16)), value)
        if len(exported) > CELL_CHARACTERS and "\0" not in exported:
            return value == exported[:CELL_CHARACTERS]
        return value == exported
    if isinstance(exported, str) and value is None:
        # Binary values whose base64 no cell holds are left empty.
        return len(exported) > CELL_CHARACTERS
    return False


def same_moment(iso, value):
    if isinstance(value, datetime.time):
        wanted = datetime.time.fromisoformat(iso)
    elif "T" in iso:
        wanted = datetime.datetime.fromisoformat(iso)
    else:
        wanted = datetime.datetime.fromisoformat(iso + "T00:00:00")
    if isinstance(value, datetime.time):
        delta = abs((datetime.datetime.combine(datetime.date.min, value) -
                     datetime.datetime.combine(datetime.date.min, wanted)).total_seconds())
    else:
        delta = abs((value - wanted).total_seconds())
    return delta < 0.001


def check_table(path, jsonl_path, failures):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    with open(jsonl_path, encoding="utf-8") as f:
        exported = [json.loads(line, object_pairs_hook=list, parse_float=Decimal) for line in f]
    rows = []
    for sheet in book.worksheets:
        sheet_rows = list(sheet.iter_rows())
        if not sheet_rows:
            failures.append(f"{path}: sheet {sheet.title} has no header row")
            continue
        if exported and len(sheet_rows[0]) != len(exported[0]):
            failures.append(f"{path}: {len(sheet_rows[0])} header cells, {len(exported[0])} fields")
        if any(not c.font.b for c in sheet_rows[0]):
            failures.append(f"{path}: the header row of {sheet.title} is not bold")
        rows.extend(sheet_rows[1:])
    if len(rows) != len(exported):
        failures.append(f"{path}: {len(rows)} rows, {len(exported)} records")
        return 0
    checked = 0
    for r, (row, want) in enumerate(zip(rows, exported)):
        for cell, (key, value) in zip(row, want):
            checked += 1
            if not same(value, cell):
                failures.append(f"{path} record {r + 1} {key!r}: cell {cell.value!r} ({cell.data_type}, "
                                f"{cell.number_format}), exported {value!r}"[:400])
    return checked


def frozen_headers(path, failures):
    import openpyxl
    for sheet in openpyxl.load_workbook(path).worksheets:
        if sheet.freeze_panes != "A2":
            failures.append(f"{path}: sheet {sheet.title} freezes {sheet.freeze_panes}, not the header row")


def tall_table(path, records):
    """A dBASE table of `records` records of one N(7,0) field."""
    header = struct.pack("<BBBBIHH20x", 3, 124, 1, 1, records, 32 + 32 + 1, 8)
    header += struct.pack("<11sc4xBB14x", b"N", b"N", 7, 0) + b"\r"
    with open(path, "wb") as f:
        f.write(header)
        f.write(b"".join(b" %7d" % i for i in range(records)))
        f.write(b"\x1a")


def main():
    tool, real = sys.argv[1], sys.argv[2]
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        return skip("no openpyxl (Debian's python3-openpyxl) to read the workbooks")
    if not os.path.isdir(real):
        return skip(f"no real tables at {real}")
    failures = []
    checked = 0
    env = dict(os.environ, LC_ALL="C", LANG="C")
    with tempfile.TemporaryDirectory() as work:
        for fmt in ("jsonl", "xlsx"):
            subprocess.run([tool, "--salvage", "--format", fmt, "-d", os.path.join(work, fmt), real], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        root = os.path.join(work, "xlsx")
        stems = sorted(os.path.relpath(os.path.join(d, f), root)[: -len(".xlsx")]
                       for d, _, files in os.walk(root) for f in files)
        for stem in stems:
            checked += check_table(os.path.join(root, stem + ".xlsx"), os.path.join(work, "jsonl", stem + ".jsonl"),
                                   failures)
        frozen_headers(os.path.join(root, stems[0] + ".xlsx"), failures)

        records = SHEET_ROWS + 9
        tall_table(os.path.join(work, "tall.dbf"), records)
        run = subprocess.run([tool, "--format=xlsx", os.path.join(work, "tall.dbf"), os.path.join(work, "tall.xlsx")],
                             capture_output=True, text=True, env=env)
        book = openpyxl.load_workbook(os.path.join(work, "tall.xlsx"), read_only=True)
        sheets = [(s.title, s.max_row) for s in book.worksheets]
        if run.returncode != 0 or sheets != [("tall", SHEET_ROWS), ("tall (2)", 11)] or \
                "records on 2 sheets" not in run.stderr:
            failures.append(f"{records} records: exit {run.returncode}, sheets {sheets}, {run.stderr!r}")
        else:
            last = list(book["tall (2)"].iter_rows(values_only=True))
            if last[0] != ("N",) or last[-1] != (records - 1,):
                failures.append(f"the second sheet begins {last[0]} and ends {last[-1]}")
    return finish(failures, f"{len(stems)} workbooks", checked)


if __name__ == "__main__":
    sys.exit(main())
