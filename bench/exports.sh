#!/bin/bash
# The exports against the page on the generated goods table: CPU time
# (user + system) of `--format csv` beside the page's, and rows per second of
# `--format sqlite` beside `sqlite3 .import` of the same CSV. The machine
# may be shared, so CPU time is the measure, not wall time; each run is
# repeated and the least CPU time kept.
#
#   bench/exports.sh [RECORDS]     (default 1000000)
#
# Environment: BENCH_WORK (default build-bench beside the sources),
# BENCH_PUBLISH (a built veltrano-publish; default build/cli/veltrano-publish),
# BENCH_SHARED (the shared material with bench/gen_dbf.py; default ../shared),
# BENCH_RUNS (default 3).
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
records=${1:-1000000}
work=${BENCH_WORK:-$src/build-bench}
publish=${BENCH_PUBLISH:-$src/build/cli/veltrano-publish}
shared=${BENCH_SHARED:-$src/../shared}
runs=${BENCH_RUNS:-3}
out=$(mktemp -d /dev/shm/veltrano-exports.XXXXXX)
trap 'rm -rf "$out"' EXIT
mkdir -p "$work"
table=$work/goods_$records.dbf
[ -f "$table" ] || python3 "$shared/bench/gen_dbf.py" "$records" "$table"

# Least user+system seconds of $runs runs of the command.
cpu() {
    local best="" t
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$out/cpu" -f "%U %S" "$@" >/dev/null 2>&1 || true
        t=$(awk '{print $1 + $2}' "$out/cpu")
        best=$(echo "$t ${best:-$t}" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best"
}

page=$(cpu "$publish" "$table" "$out/page.html")
csv=$(cpu "$publish" --format csv "$table" "$out/goods.csv")
jsonl=$(cpu "$publish" --format jsonl "$table" "$out/goods.jsonl")
sqlite=$(cpu "$publish" --format sqlite "$table" "$out/goods.sqlite")
"$publish" --format csv "$table" "$out/goods.csv" 2>/dev/null
import=$(cpu sh -c "rm -f '$out/import.sqlite'; sqlite3 '$out/import.sqlite' '.mode csv' '.import $out/goods.csv goods'")

printf '%s records, CPU seconds (user+system, least of %s runs)\n' "$records" "$runs"
printf '  page (html)          %6.2f\n' "$page"
printf '  csv                  %6.2f   %.2f x the page\n' "$csv" "$(echo "$csv $page" | awk '{print $1 / $2}')"
printf '  jsonl                %6.2f   %.2f x the page\n' "$jsonl" "$(echo "$jsonl $page" | awk '{print $1 / $2}')"
printf '  sqlite               %6.2f   %.0f rows/s\n' "$sqlite" "$(echo "$records $sqlite" | awk '{print $1 / $2}')"
printf '  sqlite3 .import csv  %6.2f   %.0f rows/s\n' "$import" "$(echo "$records $import" | awk '{print $1 / $2}')"
