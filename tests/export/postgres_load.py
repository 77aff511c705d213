#!/usr/bin/env python3
"""Every real table into a PostgreSQL server this test starts for itself
(initdb in a temporary folder, the server on a Unix socket there and on no
network address, stopped at the end): once through the script of
--format=postgres run by psql -f, once straight through --to. Every value
read back from both databases is the value of the JSON Lines export:
exact decimals, dates and times, booleans, nulls and bytes. Then the
refusals of --to: a table already there (loaded again with --replace), a
password in the connection string, and a server that is not there.

Usage: postgres_load.py TOOL REAL_TABLES_DIR
Exit status 77 (skipped) when the PostgreSQL server or the real tables are
absent, except in CI.
"""
import base64
import contextlib
import glob
import json
import os
import pwd
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal

from check_outcome import finish, skip

USER = "veltrano"



def server_programs():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"))
    return os.path.dirname(found[-1]) if found else None


def as_server_user(command):
    """The server refuses to run as root: as root it runs as the postgres
    user the package made (or nobody)."""
    if os.geteuid() != 0:
        return command
    name = "postgres" if "postgres" in {p.pw_name for p in pwd.getpwall()} else "nobody"
    return ["setpriv", f"--reuid={name}", f"--regid={pwd.getpwnam(name).pw_gid}", "--clear-groups", *command]


@contextlib.contextmanager
def server(bindir, folder):
    data = os.path.join(folder, "data")
    if os.geteuid() == 0:
        os.chmod(folder, 0o777)
    subprocess.run(as_server_user([os.path.join(bindir, "initdb"), "-D", data, "-U", USER, "-A", "trust",
                                   "-E", "UTF8", "--locale=C"]), check=True, stdout=subprocess.DEVNULL)
    options = f"-k {folder} -c listen_addresses='' -c fsync=off"
    subprocess.run(as_server_user([os.path.join(bindir, "pg_ctl"), "-D", data, "-o", options, "-l",
                                   os.path.join(folder, "log"), "-w", "start"]), check=True, stdout=subprocess.DEVNULL)
    try:
        yield
    finally:
        subprocess.run(as_server_user([os.path.join(bindir, "pg_ctl"), "-D", data, "-m", "fast", "-w", "stop"]),
                       stdout=subprocess.DEVNULL)


def psql(folder, database, *arguments, check=True):
    return subprocess.run(["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", folder, "-U", USER, "-d",
                           database, *arguments], capture_output=True, text=True, check=check)


def normal_time(text):
    """A time's fraction without trailing zeros: "13:05:00.250" is
    PostgreSQL's "13:05:00.25"."""
    return re.sub(r"(\.\d*?)0+\b", r"\1", text).replace(".T", "T").rstrip(".") if "." in text else text


def iso_of_postgres(text):
    """PostgreSQL writes years before 1 as BC: "0044-03-15 BC" is the ISO
    year -43."""
    m = re.fullmatch(r"(\d+)(-.*) BC", text)
    if not m:
        return text
    year = 1 - int(m.group(1))
    return ("-" if year < 0 else "") + f"{abs(year):04d}" + m.group(2)


def same(exported, loaded, column_type):
    if exported is None or loaded is None:
        return exported is None and loaded is None
    if column_type == "bytea":
        return base64.b64decode(exported) == bytes.fromhex(loaded[2:])
    if isinstance(exported, bool) or isinstance(loaded, bool):
        return exported is loaded
    if isinstance(exported, str) and "\0" in exported:
        # PostgreSQL's text holds no NUL: such text goes in as its base64.
        return base64.b64decode(loaded) == exported.encode()
    if column_type == "real" and not isinstance(loaded, str):
        # A 32-bit float: each side writes its own shortest text of it.
        return as_single(exported) == as_single(loaded)
    if isinstance(loaded, Decimal) or column_type in ("numeric", "double precision", "real", "smallint", "integer",
                                                       "bigint"):
        # Numbers JSON cannot hold (NaN, 20 digits) are JSON text.
        try:
            return Decimal(str(exported)) == Decimal(str(loaded))
        except ArithmeticError:
            return str(exported) == str(loaded)
    if column_type.startswith(("date", "time")):
        return normal_time(exported) == normal_time(iso_of_postgres(loaded))
    return exported == loaded


def as_single(number):
    return struct.unpack("<f", struct.pack("<f", float(number)))[0]


def jsonl_rows(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line, object_pairs_hook=list, parse_float=Decimal) for line in f]


def compare(folder, database, stems, work, failures):
    checked = 0
    for stem in stems:
        where = f"{database}: {stem}"
        types = psql(folder, database, "-c",
                     "SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                     f"to_regclass('{quoted(stem)}') AND attnum > 0 ORDER BY attnum", check=False)
        if types.returncode != 0 or not types.stdout:
            failures.append(f"{where}: no such table ({types.stderr.strip()})")
            continue
        column_types = [re.sub(r"\(.*", "", t) for t in types.stdout.splitlines()]
        rows = psql(folder, database, "-c", f'SELECT row_to_json(t) FROM {quoted(stem)} t')
        loaded = [json.loads(line, object_pairs_hook=list, parse_float=Decimal) for line in rows.stdout.split("\n") if line]
        exported = jsonl_rows(os.path.join(work, "jsonl", stem + ".jsonl"))
        if len(loaded) != len(exported):
            failures.append(f"{where}: {len(loaded)} rows loaded, {len(exported)} exported")
            continue
        for r, (row, want) in enumerate(zip(loaded, exported)):
            if [k for k, _ in row] != [k for k, _ in want]:
                failures.append(f"{where} record {r + 1}: columns {[k for k, _ in row]}, keys {[k for k, _ in want]}")
                break
            for (key, value), (_, wanted), column_type in zip(row, want, column_types):
                checked += 1
                if not same(wanted, value, column_type):
                    failures.append(f"{where} record {r + 1} {key!r} ({column_type}): loaded {value!r}, "
                                    f"exported {wanted!r}")
    return checked


def quoted(name):
    return '"' + name.replace('"', '""') + '"'


def tool_run(tool, *arguments):
    return subprocess.run([tool, *arguments], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C", LANG="C"))


def check_refusals(tool, folder, real, work, failures):
    """A table already there is refused and left as it was; --replace loads
    it anew; a password or a missing server is refused without showing it."""
    table = os.path.join(real, "dbfread", "memotest.dbf")
    records = len(jsonl_rows(os.path.join(work, "jsonl", "dbfread", "memotest.jsonl")))
    connection = f"host={folder} user={USER} dbname=direct"
    first = tool_run(tool, "--to", connection, table)
    psql(folder, "direct", "-c", "DELETE FROM memotest")
    again = tool_run(tool, "--to", connection, table)
    kept = psql(folder, "direct", "-c", "SELECT count(*) FROM memotest").stdout.strip()
    if first.returncode != 0 or again.returncode != 1 or kept != "0" or \
            '"memotest" is there already; --replace replaces it' not in again.stderr:
        failures.append(f"a table loaded again: exit {first.returncode}, {again.returncode}, {kept} rows, {again.stderr!r}")
    replaced = tool_run(tool, "--replace", "--to", connection, table)
    count = psql(folder, "direct", "-c", "SELECT count(*) FROM memotest").stdout.strip()
    if replaced.returncode != 0 or count != str(records):
        failures.append(f"--replace: exit {replaced.returncode}, {count} rows of {records}, {replaced.stderr!r}")
    for connection, message in [
        (f"postgresql://{USER}:secret@localhost/direct", "holds a password"),
        (f"host={folder} user={USER} password=secret dbname=direct", "holds a password"),
    ]:
        run = tool_run(tool, "--to", connection, table)
        if run.returncode != 64 or message not in run.stderr or "secret" in run.stderr:
            failures.append(f"--to {connection}: exit {run.returncode}, {run.stderr!r}")
    missing = tool_run(tool, "--to", f"host={folder} port=1 user={USER} dbname=direct", table)
    if missing.returncode != 1 or "cannot connect" not in missing.stderr:
        failures.append(f"a server that is not there: exit {missing.returncode}, {missing.stderr!r}")


def main():
    tool, real = sys.argv[1], sys.argv[2]
    bindir = server_programs()
    if not bindir or not shutil.which("psql"):
        return skip("no PostgreSQL server (Debian's postgresql package) to load the tables into")
    if not os.path.isdir(real):
        return skip(f"no real tables at {real}")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "server")
        os.mkdir(folder)
        if os.geteuid() == 0:
            os.chmod(work, 0o711)  # the server's user reaches its folder
        with server(bindir, folder):
            for database in ("script", "direct"):
                psql(folder, "postgres", "-c", f"CREATE DATABASE {database}")
            # Some real tables come without their memo files: --salvage
            # loads their other values, the memos null, as it exports them.
            exits = {fmt: tool_run(tool, "--salvage", "--format", fmt, "-d", os.path.join(work, fmt), real).returncode
                     for fmt in ("jsonl", "postgres")}
            loaded = psql(folder, "script", "-f", os.path.join(work, "postgres", "tables.sql"), check=False)
            if loaded.returncode != 0:
                failures.append(f"psql -f tables.sql: {loaded.stderr.strip()}")
            direct = tool_run(tool, "--salvage", "--to", f"host={folder} user={USER} dbname=direct", real)
            exits["--to"] = direct.returncode
            # The tables that cannot be read fail each way alike.
            if len(set(exits.values())) != 1:
                failures.append(f"exit statuses {exits}: " +
                                "; ".join(line for line in direct.stderr.splitlines() if "PostgreSQL" in line))
            jsonl_root = os.path.join(work, "jsonl")
            stems = sorted(os.path.relpath(os.path.join(d, f), jsonl_root)[: -len(".jsonl")]
                           for d, _, files in os.walk(jsonl_root) for f in files)
            # A table of no fields is no database table.
            stems = [s for s in stems if os.path.getsize(os.path.join(jsonl_root, s + ".jsonl")) == 0 or
                     jsonl_rows(os.path.join(jsonl_root, s + ".jsonl"))[0]]
            checked = sum(compare(folder, db, stems, work, failures) for db in ("script", "direct"))
            check_refusals(tool, folder, real, work, failures)
    return finish(failures, f"{len(stems)} tables", checked)


if __name__ == "__main__":
    sys.exit(main())
