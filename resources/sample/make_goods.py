#!/usr/bin/env python3
"""Writes goods.dbf, the sample table the run command publishes when no
window can be shown: a dBASE III table in DOS Cyrillic (code page 866,
language driver byte 0x26) with text, numeric, date and logical fields."""
import struct
from pathlib import Path

FIELDS = [("NAME", "C", 20, 0), ("QTY", "N", 6, 0), ("PRICE", "N", 10, 2),
          ("ARRIVED", "D", 8, 0), ("INSTOCK", "L", 1, 0)]
RECORDS = [
    ("Чай чёрный", "12", "3.50", "20020314", "T"),
    ("Кофе", "0", "12.75", "20021105", "F"),
    ("Сахар", "140", "0.95", "", "T"),
    ("Mineral water", "36", "", "20030104", "?"),
]

def main():
    record_size = 1 + sum(f[2] for f in FIELDS)
    header_size = 32 + 32 * len(FIELDS) + 1
    out = bytearray(struct.pack("<BBBBIHH", 0x03, 103, 1, 4, len(RECORDS), header_size, record_size))
    out += bytes(17) + bytes([0x26]) + bytes(2)
    for name, kind, size, decimals in FIELDS:
        out += name.encode("ascii").ljust(11, b"\0") + kind.encode() + bytes(4)
        out += bytes([size, decimals]) + bytes(14)
    out += b"\r"
    for record in RECORDS:
        out += b" "
        for (name, kind, size, _), value in zip(FIELDS, record):
            raw = value.encode("cp866")
            out += raw.ljust(size) if kind in "CL" or not value else raw.rjust(size)
    out += b"\x1a"
    Path(__file__).with_name("goods.dbf").write_bytes(out)

if __name__ == "__main__":
    main()
