#!/usr/bin/env python3
"""Damaged copies of every real table, published by the tool with and
without --salvage: copies cut short, with one bit flipped in the header or
in the data, with a header field zeroed, with the memo or BLOB file gone,
and (Paradox) with the block chain broken.

For every copy the tool ends by itself within its time (no crash, no hang)
with a documented status: 0 published, 1 failed, 2 salvaged. A table
published without a word has every record of the intact table. A salvaged
table of a copy cut short or missing its companion file publishes only
records of the intact table, and its report counts the records it lost, so
that those recovered and those lost add up to the intact table's records,
wherever the format counts its records (an XML packet does not; an Access
database cut inside its catalog cannot name the tables it lost).

Usage: salvage_corpus.py TOOL REAL_TABLES_DIR [--sweep] [--figures]
  --sweep    cut at every 4 KiB of every table, not at a fixed sample
  --figures  print the records recovered, lost and reported, by format
Exit status 77 (skipped) when the real tables are absent, except in CI.
"""
import collections
import concurrent.futures
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

TABLE_EXTENSIONS = {".dbf", ".db", ".xml", ".mdb", ".accdb"}
COMPANION_EXTENSIONS = {".dbt", ".fpt", ".mb"}
CUTS_PER_TABLE = 6
FLIPS_PER_PART = 3
TIME_LIMIT = 60


class Table:
    def __init__(self, path):
        self.path = path
        self.folder, self.name = os.path.split(path)
        self.stem, extension = os.path.splitext(self.name)
        self.extension = extension.lower()
        self.data = open(path, "rb").read()
        self.companions = [f for f in sorted(os.listdir(self.folder))
                           if os.path.splitext(f)[0] == self.stem
                           and os.path.splitext(f)[1].lower() in COMPANION_EXTENSIONS]

    def layout_from_size(self):
        """Whether the header's lengths disagree with the file's size, so that
        the reader places the records by the size (a writer's bug left some
        real tables so): cut short, the same header places them elsewhere."""
        d = self.data
        if self.kind != "dBASE" or len(d) < 12:
            return False
        count, header, record = struct.unpack_from("<IHH", d, 4)
        return len(d) - (header + count * record) not in (0, 1)

    @property
    def kind(self):
        if self.extension == ".dbf":
            return "dBASE"
        if self.extension == ".db":
            return "Paradox"
        if self.extension == ".xml":
            return "XML"
        return "Access"

    def header_size(self):
        """Where the records begin, as the header says (the whole first
        page of an Access database)."""
        d = self.data
        if self.kind == "dBASE" and len(d) >= 12:
            return min(len(d), struct.unpack_from("<H", d, 8)[0])
        if self.kind == "Paradox" and len(d) >= 4:
            return min(len(d), struct.unpack_from("<H", d, 2)[0])
        if self.kind == "Access":
            return min(len(d), 2048 if d[0x14:0x15] == b"\0" else 4096)
        return min(len(d), 512)


def find_tables(root):
    tables = []
    for folder, _, files in os.walk(root):
        for f in sorted(files):
            if os.path.splitext(f)[1].lower() in TABLE_EXTENSIONS:
                tables.append(Table(os.path.join(folder, f)))
    return sorted(tables, key=lambda t: t.path)


# ---- the damaged copies ------------------------------------------------------

class Case:
    def __init__(self, label, data, companions=True, counted=True):
        self.label = label
        self.data = data
        self.companions = companions  # the memo or BLOB file is there
        # Whether the intact table's count still holds: damage to the header
        # may change what the table says it holds.
        self.counted = counted


def cut_points(table, sweep):
    size = len(table.data)
    pages = list(range(4096, size, 4096))
    if not sweep and len(pages) > CUTS_PER_TABLE:
        step = len(pages) / CUTS_PER_TABLE
        pages = [pages[int(i * step)] for i in range(CUTS_PER_TABLE)]
    # Inside the header and inside the last record or page too.
    extra = [table.header_size() // 2, size - 1, size - 100]
    return sorted({c for c in pages + extra if 0 < c < size})


def flipped(data, offset, bit):
    copy = bytearray(data)
    copy[offset] ^= 1 << bit
    return bytes(copy)


def zeroed(data, offset, width):
    copy = bytearray(data)
    copy[offset:offset + width] = b"\0" * min(width, len(data) - offset)
    return bytes(copy)


def header_fields(table):
    """Offsets and widths of header fields worth zeroing."""
    if table.kind == "dBASE":
        return [(4, 4), (8, 2), (10, 2)]        # record count, header and record length
    if table.kind == "Paradox":
        return [(0, 2), (6, 4), (0x0C, 2)]      # record size, record count, file blocks
    if table.kind == "Access":
        return [(0x14, 1), (0x3E, 4)]           # format, encoding key
    return [(0, 4)]


def broken_chain(table):
    """The first data block's link to the next set to a block far past the
    file's end."""
    d = table.data
    if table.kind != "Paradox" or len(d) < 0x0C:
        return None
    header, block_kb = struct.unpack_from("<H", d, 2)[0], d[5]
    if header + 2 > len(d) or block_kb == 0:
        return None
    copy = bytearray(d)
    struct.pack_into("<H", copy, header, 0x7FFF)
    return bytes(copy)


def cases_of(table, sweep):
    rng = random.Random(table.path)
    cases = [Case("cut at %d" % c, table.data[:c]) for c in cut_points(table, sweep)]
    head = table.header_size()
    size = len(table.data)
    for _ in range(FLIPS_PER_PART):
        offset = rng.randrange(0, max(1, head))
        cases.append(Case("header bit flip at %d" % offset, flipped(table.data, offset, rng.randrange(8)),
                          counted=False))
        if size > head:
            offset = rng.randrange(head, size)
            cases.append(Case("data bit flip at %d" % offset, flipped(table.data, offset, rng.randrange(8)),
                              counted=False))
    for offset, width in header_fields(table):
        if offset + width <= size:
            cases.append(Case("header field at %d zeroed" % offset, zeroed(table.data, offset, width),
                              counted=False))
    if table.companions:
        cases.append(Case("memo file lost", table.data, companions=False))
    chain = broken_chain(table)
    if chain is not None:
        cases.append(Case("block chain broken", chain))
    return cases


# ---- running the tool --------------------------------------------------------

class Run:
    def __init__(self, status, entries, records, crashed=None):
        self.status = status
        self.entries = entries    # table (None for a file that is one) -> report entry
        self.records = records    # table -> its records, each as a JSON line
        self.crashed = crashed    # what went wrong, if the tool did not end by itself


def publish(tool, table, data, companions, work, salvage, options=()):
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    copy = os.path.join(work, table.name)
    with open(copy, "wb") as f:
        f.write(data)
    if companions:
        for name in table.companions:
            shutil.copyfile(os.path.join(table.folder, name), os.path.join(work, name))
    out = os.path.join(work, "out")
    report = os.path.join(work, "report.json")
    command = [tool, "--format=jsonl", "--report", report, "-d", out, copy]
    # A dBASE table's count of its records counts the deleted ones too.
    if table.kind == "dBASE":
        command[1:1] = ["--deleted=mark"]
    command[1:1] = list(options) + (["--salvage"] if salvage else [])
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        return Run(None, {}, {}, "no end after %d s" % TIME_LIMIT)
    if done.returncode < 0:
        return Run(done.returncode, {}, {}, "killed by signal %d" % -done.returncode)
    if not os.path.exists(report):
        return Run(done.returncode, {}, {}, "no report: " + done.stderr.decode(errors="replace")[:300])
    entries = {}
    records = {}
    for entry in json.load(open(report)):
        key = entry.get("table")
        entries[key] = entry
        page = entry.get("page")
        if page and os.path.exists(page):
            records[key] = open(page, encoding="utf-8").read().splitlines()
    return Run(done.returncode, entries, records)


def stale_count(entry):
    return any("the count was stale" in m for m in entry.get("messages", []))


class Check:
    def __init__(self):
        self.faults = []
        self.figures = collections.defaultdict(collections.Counter)

    def fault(self, table, case, salvage, text):
        self.faults.append("%s: %s%s: %s" % (table.path, case.label, " (--salvage)" if salvage else "", text))

    def judge(self, table, intact, case, run, salvage):
        if run.crashed:
            return self.fault(table, case, salvage, run.crashed)
        if run.status not in (0, 1, 2):
            return self.fault(table, case, salvage, "exit status %d" % run.status)
        if run.status == 2 and not salvage:
            return self.fault(table, case, salvage, "exit status 2 without --salvage")
        figures = self.figures[table.kind]
        for key, whole in intact.entries.items():
            count = whole["records"]
            entry = run.entries.get(key)
            if entry is None and run.status == 0:
                self.fault(table, case, salvage, "%s left out without a word" % key)
            if entry is None or entry["status"] == "failed":
                if salvage:
                    figures["intact records of tables that failed or were lost"] += count
                continue
            got = entry["records"]
            if entry["status"] == "published":
                if got != count:
                    self.fault(table, case, salvage, "%s published %d of %d records without a word" % (
                        key or "table", got, count))
                continue
            facts = entry["salvage"]
            lost = facts["records_lost"]
            if facts["records_recovered"] != got:
                self.fault(table, case, salvage, "records_recovered %s, but %d published" % (
                    facts["records_recovered"], got))
            if not salvage or not case.counted:
                continue
            figures["records recovered"] += got
            if lost is None:
                figures["records lost, uncounted"] += max(0, count - got)
                continue
            figures["records lost"] += max(0, count - got)
            figures["records lost, reported"] += lost
            if not stale_count(whole) and got + lost != count:
                self.fault(table, case, salvage, "%s: %d recovered + %d lost, but the intact table has %d" % (
                    key or "table", got, lost, count))
            if not case.companions or facts["values_lost"] or table.layout_from_size():
                continue
            # Cut short or chain broken: every record published is one of the intact table's.
            extra = collections.Counter(run.records.get(key, [])) - collections.Counter(intact.records.get(key, []))
            if extra:
                self.fault(table, case, salvage, "%s: %d records published that the intact table lacks" % (
                    key or "table", sum(extra.values())))


def check_table(tool, table, sweep, work):
    check = Check()
    intact = publish(tool, table, table.data, True, work, False)
    if intact.crashed or intact.status != 0:
        return check, 0  # refused intact (encrypted, say): nothing to compare
    # The code page the intact table's text was read in is the damaged
    # copies' too: fewer records, or a changed label, may guess another.
    guessed = [e["code_page"] for e in intact.entries.values()
               if e["code_page"] and e["code_page"]["source"] in ("guess", "label")]
    options = ["--encoding=%s" % (guessed[0]["number"] or guessed[0]["name"])] if guessed else []
    cases = cases_of(table, sweep)
    for case in cases:
        for salvage in (False, True):
            run = publish(tool, table, case.data, case.companions, work, salvage, options)
            check.judge(table, intact, case, run, salvage)
    shutil.rmtree(work, ignore_errors=True)
    return check, len(cases)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    sweep = "--sweep" in sys.argv
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    tool, root = args
    if not os.path.isdir(root):
        print("no real tables at " + root, file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    tables = find_tables(root)
    faults = []
    figures = collections.defaultdict(collections.Counter)
    copies = 0
    with tempfile.TemporaryDirectory(prefix="veltrano-salvage-") as scratch:
        threads = max(1, min(6, (os.cpu_count() or 2) // 2))
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            jobs = [pool.submit(check_table, tool, t, sweep, os.path.join(scratch, str(i)))
                    for i, t in enumerate(tables)]
            for job in jobs:
                check, count = job.result()
                faults += check.faults
                copies += count
                for kind, counts in check.figures.items():
                    figures[kind].update(counts)
    for fault in faults:
        print("FAULT " + fault)
    if "--figures" in sys.argv:
        print("%d tables, %d damaged copies, each published with and without --salvage" % (len(tables), copies))
        for kind in sorted(figures):
            print(kind + ": " + ", ".join("%s %d" % (k, v) for k, v in sorted(figures[kind].items())))
    print("%d damaged copies of %d tables: %d faults" % (copies, len(tables), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
