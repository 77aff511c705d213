#!/bin/bash
# Into PostgreSQL and into a spreadsheet, on the generated goods table:
# rows per second of `--to` (COPY through libpq, the rows counted before
# COMMIT) beside psql's `\copy` of our CSV of the same records into a table
# of the same columns, and of the `--format=postgres` script loaded by
# `psql -f`; then the wall time and peak memory of `--format=xlsx` at a
# tenth of the records and at all of them, which should be the same memory.
# The server is one of the script's own, in a temporary folder, on a Unix
# socket only (as root it runs as the postgres user).
#
#   bench/postgres_xlsx.sh [RECORDS]     (default 1000000)
#
# Environment as bench/exports.sh: BENCH_WORK, BENCH_PUBLISH, BENCH_SHARED,
# BENCH_RUNS (default 3).
set -eu
default_runs=3
source "$(dirname "$0")/settings.sh"
bindir=$(dirname "$(ls /usr/lib/postgresql/*/bin/pg_ctl | tail -1)")
out=$(mktemp -d /tmp/veltrano-pg.XXXXXX)
chmod 755 "$out"
as_server() {
    if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=postgres --regid="$(id -g postgres)" --clear-groups "$@"; else "$@"; fi
}
[ "$(id -u)" -eq 0 ] && chown postgres "$out"
as_server "$bindir/initdb" -D "$out/data" -U bench -A trust -E UTF8 --locale=C >/dev/null
as_server "$bindir/pg_ctl" -D "$out/data" -o "-k $out -c listen_addresses=''" -l "$out/log" -w start >/dev/null
trap 'as_server "$bindir/pg_ctl" -D "$out/data" -m fast -w stop >/dev/null; [ -n "${BENCH_KEEP:-}" ] || rm -rf "$out"' EXIT
connection="host=$out user=bench dbname=postgres"
mkdir -p "$work"
table=$work/goods_$records.dbf
[ -f "$table" ] || python3 "$shared/bench/gen_dbf.py" "$records" "$table"
tenth=$work/goods_$((records / 10)).dbf
[ -f "$tenth" ] || python3 "$shared/bench/gen_dbf.py" "$((records / 10))" "$tenth"

# The median wall time of a command over $runs runs.
median_time() {
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e" -o "$out/one" "$@" >/dev/null 2>&1
        cat "$out/one"
    done | median
}
rate() { awk -v n="$records" -v t="$1" 'BEGIN {printf "%8.2f s  %9.0f rows/s", t, n / t}'; }

"$publish" --format=csv "$table" "$out/goods.csv" 2>/dev/null
"$publish" --format=postgres "$table" "$out/goods.sql" 2>/dev/null
# psql's \copy into a fresh table of the columns the script declares.
create=$(sed -n '/^CREATE TABLE/,/^);/p' "$out/goods.sql")
name=goods_$records
printf 'DROP TABLE IF EXISTS %s;\n%s\n\\copy %s FROM %s CSV HEADER\n' "$name" "$create" "$name" "$out/goods.csv" >"$out/copy.sql"
copy=$(median_time psql -X -q -v ON_ERROR_STOP=1 -h "$out" -U bench -d postgres -f "$out/copy.sql")
to=$(median_time "$publish" --replace --to="$connection" "$table")
script=$(median_time sh -c "psql -X -q -h '$out' -U bench -d postgres -c 'DROP TABLE IF EXISTS $name' &&
                       psql -X -q -h '$out' -U bench -d postgres -f '$out/goods.sql'")
made=$(median_time "$publish" --format=postgres "$table" "$out/goods.sql")

printf '%s records, median of %s runs, wall time\n' "$records" "$runs"
printf '  %-34s %s\n' "psql \\copy of our CSV" "$(rate "$copy")"
printf '  %-34s %s  (its time %.2f x psql \\copy'"'"'s)\n' "--to (COPY through libpq)" "$(rate "$to")" \
    "$(awk -v a="$to" -v b="$copy" 'BEGIN {print a / b}')"
printf '  %-34s %s\n' "psql -f of the postgres script" "$(rate "$script")"
printf '  %-34s %s\n' "--format=postgres (the script)" "$(rate "$made")"

for t in "$tenth" "$table"; do
    /usr/bin/time -f "%e %M" -o "$out/one" "$publish" --format=xlsx "$t" "$out/goods.xlsx" 2>/dev/null
    read -r seconds kib <"$out/one"
    printf '  %-34s %8.2f s  peak %6.1f MiB  (%s records, %.1f MiB workbook)\n' "--format=xlsx" "$seconds" \
        "$(awk -v k="$kib" 'BEGIN {print k / 1024}')" "$(basename "$t" .dbf | cut -d_ -f2)" \
        "$(stat -c %s "$out/goods.xlsx" | awk '{print $1 / 1048576}')"
done
