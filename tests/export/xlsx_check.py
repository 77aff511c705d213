#!/usr/bin/env python3
"""Every real table exported as an XLSX workbook and read back by
openpyxl and by LibreOffice Calc (headless, saving it as flat ODF): one row
per record below a frozen bold header row of the field names, every cell of
the type and value the JSON Lines export gives (numbers as numbers, dates
and times as dates with a format, booleans, text whole up to what a cell
holds); then a table of more records than a sheet holds goes on to a second
sheet with its own header.

Usage: xlsx_check.py TOOL REAL_TABLES_DIR
Exit status 77 (skipped) when openpyxl or the real tables are absent,
except in CI; without LibreOffice outside CI only openpyxl reads them.
"""
import datetime
import json
import math
import os
import re
import shutil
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


ODF = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
       "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0"}


def odf(name):
    prefix, local = name.split(":")
    return f"{{{ODF[prefix]}}}{local}"


def calc_rows(path):
    """The rows below each sheet's header as LibreOffice Calc read the
    workbook (saved as flat ODF): each cell's type and value."""
    import xml.etree.ElementTree as ET
    rows = []
    for sheet in ET.parse(path).getroot().iter(odf("table:table")):
        sheet_rows = []
        for row in sheet.iter(odf("table:table-row")):
            cells = []
            for cell in row:
                repeat = int(cell.get(odf("table:number-columns-repeated"), "1"))
                kind = cell.get(odf("office:value-type"))
                value = {"float": cell.get(odf("office:value")), "date": cell.get(odf("office:date-value")),
                         "time": cell.get(odf("office:time-value"))}.get(kind)
                cells.extend([(kind, value, cell.get(odf("table:formula")))] * min(repeat, 64))
            repeat = int(row.get(odf("table:number-rows-repeated"), "1"))
            sheet_rows.extend([cells] * min(repeat, SHEET_ROWS))
        # Calc ends a sheet with the empty rows up to its last.
        while sheet_rows and not any(kind for kind, _, _ in sheet_rows[-1]):
            sheet_rows.pop()
        rows.extend(sheet_rows[1:])
    return rows


def same_in_calc(exported, cell, is_time):
    kind, value, formula = cell
    if exported is None or exported == "":
        return kind is None
    if kind is None and isinstance(exported, str):
        return len(exported) > CELL_CHARACTERS  # base64 no cell holds
    if isinstance(exported, bool):
        return kind == "boolean" or (kind == "float" and formula == f"of:={str(exported).upper()}()")
    if isinstance(exported, (int, Decimal)):
        # Calc writes 15 significant digits of its double.
        return kind == "float" and math.isclose(float(exported), float(value), rel_tol=1e-14)
    if kind == "date":
        # Calc leaves out a time of midnight, and its fractions past the
        # second.
        if "T" in exported and "T" not in value:
            value += "T00:00:00"
        return value.startswith(exported[:19] if "T" in exported else exported)
    if kind == "time":
        m = re.fullmatch(r"PT(\d+)H(\d+)M([\d.]+)S", value)
        wanted = datetime.time.fromisoformat(exported)
        seconds = wanted.hour * 3600 + wanted.minute * 60 + wanted.second + wanted.microsecond / 1e6
        return bool(m) and math.isclose(int(m[1]) * 3600 + int(m[2]) * 60 + float(m[3]), seconds, abs_tol=0.001)
    if kind == "float" and is_time:
        wanted = datetime.time.fromisoformat(exported)
        seconds = wanted.hour * 3600 + wanted.minute * 60 + wanted.second + wanted.microsecond / 1e6
        return math.isclose(float(value) * 86400, seconds, abs_tol=0.001)
    return kind == "string"


def check_in_calc(root, stems, work, failures):
    """LibreOffice Calc reads every workbook: as many rows, and each cell of
    the type and value the JSON Lines export gives."""
    calc = os.path.join(work, "calc")
    books = [os.path.join(root, stem + ".xlsx") for stem in stems]
    flat = [os.path.join(calc, stem.replace("/", "__") + ".xlsx") for stem in stems]
    os.makedirs(calc)
    for book, link in zip(books, flat):
        os.symlink(book, link)
    subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{work}/calc-profile", "--convert-to",
                    "fods", "--outdir", calc, *flat], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=240)
    checked = 0
    for stem, link in zip(stems, flat):
        converted = link[: -len(".xlsx")] + ".fods"
        if not os.path.exists(converted):
            failures.append(f"LibreOffice: {stem}.xlsx was not read")
            continue
        with open(os.path.join(work, "jsonl", stem + ".jsonl"), encoding="utf-8") as f:
            exported = [json.loads(line, object_pairs_hook=list, parse_float=Decimal) for line in f]
        rows = calc_rows(converted)
        # Records whose every value is null or empty are empty rows, which
        # Calc does not count at a sheet's end.
        while len(rows) < len(exported) and all(v in (None, "") for _, v in exported[len(rows)]):
            rows.append([(None, None, None)] * len(exported[len(rows)]))
        if len(rows) != len(exported):
            failures.append(f"LibreOffice: {stem}: {len(rows)} rows, {len(exported)} records")
            continue
        for r, (row, want) in enumerate(zip(rows, exported)):
            for cell, (key, value) in zip(row, want):
                checked += 1
                is_time = isinstance(value, str) and len(value) >= 8 and value[2] == ":"
                if not same_in_calc(value, cell, is_time):
                    failures.append(f"LibreOffice: {stem} record {r + 1} {key!r}: {cell}, exported {value!r}"[:300])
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
        if shutil.which("soffice"):
            checked += check_in_calc(root, stems, work, failures)
        elif os.environ.get("CI") == "true":
            failures.append("no LibreOffice (Debian's libreoffice-calc-nogui) to read the workbooks")
        else:
            print("no LibreOffice (Debian's libreoffice-calc-nogui): the workbooks are read by openpyxl only")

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
