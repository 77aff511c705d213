#!/usr/bin/env python3
"""Every real table published as a page and exported as CSV, JSON Lines and
SQLite: read back with Python's own csv, json and sqlite3 modules, the
exports hold the same records and the same values as the page's cells,
wherever the page shows a value (it shows memos and BLOBs as markers only).

Usage: round_trip.py TOOL REAL_TABLES_DIR
Exit status 77 (skipped) when the real tables are absent, except in CI.
"""
import codecs
import csv
import json
import os
import re
import sqlite3
import struct
import subprocess
import sys
import tempfile

TEXT_KINDS = {"String", "FixedChar", "WideString", "Guid"}
INTEGER_KINDS = {"Smallint", "Integer", "Word", "AutoInc", "Largeint"}
NUMBER_KINDS = {"Float", "Currency", "BCD", "FMTBcd"}
CONTENT_KINDS = {"Memo", "FmtMemo", "OraClob"}


def unescape(cell):
    """The page's character references: numeric ones for every character
    windows-1251 lacks, and the four of markup. (html.unescape would read
    &#128;..&#159; as windows-1252 characters, as browsers do.)"""
    names = {"amp": "&", "lt": "<", "gt": ">", "quot": '"'}
    return re.sub(r"&(#\d+|amp|lt|gt|quot);",
                  lambda m: chr(int(m.group(1)[1:])) if m.group(1)[0] == "#" else names[m.group(1)], cell)


def undefined_as_c1(error):
    """The one byte windows-1251 leaves undefined, 0x98, is U+0098 to
    browsers, as it is to Windows."""
    if error.object[error.start] != 0x98:
        raise error
    return "\x98", error.start + 1


codecs.register_error("undefined-as-c1", undefined_as_c1)


def page_rows(path):
    """The page's header and rows of cells, as the browser would read them
    (a cell's text may hold line ends of its own)."""
    with open(path, "rb") as f:
        text = f.read().decode("windows-1251", errors="undefined-as-c1")
    header = [unescape(c) for c in re.findall(r"<th>(.*?)</th>\r\n", text, re.S)]
    rows = []
    for row in re.findall(r"<tr>\r\n(.*?)</tr>\r\n", text, re.S):
        cells = re.findall(r"<td>(.*?)</td>\r\n", row, re.S)
        if cells:  # the header row holds <th> cells only
            rows.append([unescape(c) for c in cells])
    return header, rows


def page_date(text):
    # The page writes dates as m/d/yy under the C locale's settings.
    m = re.fullmatch(r"(\d+)/(\d+)/(\d+)(?: (\d+):(\d+):(\d+)(?: ?([AaPp][Mm]))?)?", text)
    return m


def as_single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def same_number(export_text, page_text, single=False):
    """The page rounds to 15 significant digits and may group thousands. A
    single-precision float is exported in its own shortest form, which reads
    back as the same float the page's widened double rounds to."""
    shown = page_text.replace(",", "").replace("$", "").replace("(", "-").replace(")", "").strip()
    try:
        page_value = float(shown)
        value = float(export_text)
    except ValueError:
        return export_text in ("NaN", "Infinity", "-Infinity")
    if page_value == value or single and as_single(page_value) == as_single(value) == value_of_single(export_text):
        return True
    return abs(page_value - value) <= abs(value) * 1e-14 + 10 ** -(len(shown.split(".")[1]) if "." in shown else 0) / 2


def value_of_single(text):
    """The float a single's shortest text reads as; None for a text that is
    not the shortest of its float."""
    value = as_single(float(text))
    shortest = next(repr(float(f"{value:.{n}g}")) for n in range(1, 10) if as_single(float(f"{value:.{n}g}")) == value)
    return value if float(shortest) == float(text) else None


def same_as_page(kind, export_text, page_text, single=False):
    if kind in TEXT_KINDS:
        return export_text == page_text
    if kind in INTEGER_KINDS:
        return export_text == page_text.replace(",", "")
    if kind == "Boolean":
        return export_text == page_text.lower()
    if kind in NUMBER_KINDS:
        return (export_text == "") == (page_text == "") and (export_text == "" or same_number(export_text, page_text, single))
    if kind in ("Date", "DateTime", "TimeStamp"):
        if export_text == "" or page_text == "":
            return export_text == page_text
        iso = re.fullmatch(r"([+-]?\d+)-(\d\d)-(\d\d)(?:T(\d\d):(\d\d):(\d\d)(?:\.\d+)?)?", export_text)
        m = page_date(page_text)
        if not iso or not m:
            return False
        year, month, day = (int(g) for g in iso.groups()[:3])
        if (month, day, year % 100 if len(m.group(3)) <= 2 else year) != (int(m.group(1)), int(m.group(2)), int(m.group(3))):
            return False
        if m.group(4):
            hour = int(m.group(4)) % 12 + (12 if m.group(7).upper() == "PM" else 0) if m.group(7) else int(m.group(4))
            return tuple(int(g or 0) for g in iso.groups()[3:]) == (hour, int(m.group(5)), int(m.group(6)))
        return True
    return True  # memos, BLOBs and bytes: the page shows a marker


def sqlite_text(value):
    if value is None:
        return ""
    if isinstance(value, float):
        return repr(value)
    return str(value)


def main():
    tool, real = sys.argv[1], sys.argv[2]
    csv.field_size_limit(sys.maxsize)  # pictures in memo files come out as long base64 cells
    if not os.path.isdir(real):
        print(f"no real tables at {real}")
        return 1 if os.environ.get("CI") == "true" else 77
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, LC_ALL="C", LANG="C")
        # Some real tables come without their memo files: --salvage exports
        # their other values (the memo cells null), as it publishes the page.
        for fmt in ("html", "csv", "jsonl", "sqlite"):
            subprocess.run([tool, "--salvage", "--format", fmt, "-d", os.path.join(work, fmt), real], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        database = sqlite3.connect(os.path.join(work, "sqlite", "tables.sqlite"))
        kinds = {}
        singles = set()  # Access Single fields: (table, index)
        for table, field, kind, code in database.execute(
                "SELECT table_name, position, kind, type_code FROM veltrano_fields"):
            kinds.setdefault(table, {})[field - 1] = kind
            if kind == "Float" and code == "0x06":
                singles.add((table, field - 1))
        html_root = os.path.join(work, "html")
        for folder, _, files in os.walk(html_root):
            for name in sorted(files):
                stem = os.path.relpath(os.path.join(folder, name), html_root)[: -len(".html")]
                header, rows = page_rows(os.path.join(folder, name))
                if not header:
                    continue  # a table without fields: no database table holds it
                with open(os.path.join(work, "csv", stem + ".csv"), encoding="utf-8", newline="") as f:
                    csv_rows = list(csv.reader(f))
                with open(os.path.join(work, "jsonl", stem + ".jsonl"), encoding="utf-8") as f:
                    json_rows = [json.loads(line) for line in f]
                db_rows = database.execute(f'SELECT * FROM "{stem}"').fetchall()
                table_kinds = kinds.get(stem)
                if table_kinds is None:
                    failures.append(f"{stem}: not in the database")
                    continue
                if csv_rows[0] != header:
                    failures.append(f"{stem}: CSV header {csv_rows[0]} is not the page's {header}")
                counts = (len(rows), len(csv_rows) - 1, len(json_rows), len(db_rows))
                if len(set(counts)) != 1:
                    failures.append(f"{stem}: records page/csv/jsonl/sqlite {counts}")
                    continue
                for r, (page_row, csv_row, json_row, db_row) in enumerate(zip(rows, csv_rows[1:], json_rows, db_rows)):
                    if not len(page_row) == len(csv_row) == len(json_row) == len(db_row) == len(header):
                        failures.append(f"{stem} record {r + 1}: cells page/csv/jsonl/sqlite "
                                        f"{(len(page_row), len(csv_row), len(json_row), len(db_row))}")
                        continue
                    json_values = list(json_row.values())
                    for i, kind in sorted(table_kinds.items()):
                        checked += 1
                        cell = csv_row[i]
                        where = f"{stem} record {r + 1} field {header[i]!r} ({kind})"
                        # The page shows an empty cell as "_".
                        page_cell = "" if page_row[i] == "_" and cell == "" else page_row[i]
                        if not same_as_page(kind, cell, page_cell, (stem, i) in singles):
                            failures.append(f"{where}: CSV {cell!r}, page {page_row[i]!r}")
                        j = json_values[i]
                        j_text = "" if j is None else ("true" if j is True else "false" if j is False else str(j))
                        if isinstance(j, float) or kind in NUMBER_KINDS and j is not None:
                            ok = cell != "" and (cell in ("NaN", "Infinity", "-Infinity") or float(cell) == float(j))
                        else:
                            ok = j_text == cell
                        if not ok:
                            failures.append(f"{where}: JSON {j!r}, CSV {cell!r}")
                        d = db_row[i]
                        if kind in NUMBER_KINDS and isinstance(d, (int, float)):
                            ok = cell != "" and float(cell) == float(d)
                        elif kind == "Boolean" and d is not None:
                            ok = cell == ("true" if d else "false")
                        elif isinstance(d, bytes):
                            ok = True  # base64 in CSV; checked with contents elsewhere
                        else:
                            ok = sqlite_text(d) == cell
                        if not ok:
                            failures.append(f"{where}: SQLite {d!r}, CSV {cell!r}")
    for failure in failures[:50]:
        print(failure)
    print(f"{checked} values compared, {len(failures)} differences")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
