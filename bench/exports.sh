#!/bin/bash
# The exports against the page on the generated goods table: CPU time
# (user + system) and wall time of `--format csv` and `jsonl` beside the
# page's, and rows per second of `--format sqlite` beside `sqlite3 .import`
# of the same CSV. The machine may be shared, so each command runs several
# times and the least and the median of each measure are given; CPU time is
# the steadier one. The page and the exports use every processor; sqlite3
# uses one.
#
#   bench/exports.sh [RECORDS]     (default 1000000)
#
# Environment: BENCH_WORK (default build-bench beside the sources),
# BENCH_PUBLISH (a built veltrano-publish; default build/cli/veltrano-publish),
# BENCH_SHARED (the shared material with bench/gen_dbf.py; default ../shared),
# BENCH_RUNS (default 7).
set -eu
default_runs=7
source "$(dirname "$0")/settings.sh"
out=$(mktemp -d /dev/shm/veltrano-exports.XXXXXX)
trap 'rm -rf "$out"' EXIT
mkdir -p "$work"
table=$work/goods_$records.dbf
[ -f "$table" ] || python3 "$shared/bench/gen_dbf.py" "$records" "$table"

# "CPU-least CPU-median wall-least wall-median" in seconds over $runs runs.
measure() {
    : >"$out/times"
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$out/one" -f "%U %S %e" "$@" >/dev/null 2>&1 || true
        awk '{print $1 + $2, $3}' "$out/one" >>"$out/times"
    done
    local cpu wall
    cpu=$(cut -d' ' -f1 "$out/times" | sort -n | awk '{a[NR]=$1} END {print a[1], a[int((NR+1)/2)]}')
    wall=$(cut -d' ' -f2 "$out/times" | sort -n | awk '{a[NR]=$1} END {print a[1], a[int((NR+1)/2)]}')
    echo "$cpu $wall"
}

row() {  # NAME "CPU-least CPU-median wall-least wall-median" [PAGE-CPU | rows]
    local name=$1 t=$2 extra=$3
    set -- $t
    printf '  %-20s %6.2f %6.2f   %6.2f %6.2f   %s\n' "$name" "$1" "$2" "$3" "$4" "$extra"
}

page=$(measure "$publish" "$table" "$out/page.html")
csv=$(measure "$publish" --format csv "$table" "$out/goods.csv")
jsonl=$(measure "$publish" --format jsonl "$table" "$out/goods.jsonl")
sqlite=$(measure "$publish" --format sqlite "$table" "$out/goods.sqlite")
"$publish" --format csv "$table" "$out/goods.csv" 2>/dev/null
import=$(measure sh -c "rm -f '$out/import.sqlite'; sqlite3 '$out/import.sqlite' '.mode csv' '.import $out/goods.csv goods'")

ratio() { echo "$1 $2" | awk '{printf "%.2f x the page (CPU), %.2f x (wall)", $1 / $3, $2 / $4}'; }
rate() { echo "$records $1" | awk '{printf "%.0f rows/s (CPU), %.0f rows/s (wall)", $1 / $2, $1 / $3}'; }
least() { set -- $1; echo "$1 $3"; }

printf '%s records, %s runs; seconds: CPU (user+system) least, median; wall least, median\n' "$records" "$runs"
row "page (html)" "$page" ""
row "csv" "$csv" "$(ratio "$(least "$csv")" "$(least "$page")")"
row "jsonl" "$jsonl" "$(ratio "$(least "$jsonl")" "$(least "$page")")"
row "sqlite" "$sqlite" "$(rate "$(least "$sqlite")")"
row "sqlite3 .import csv" "$import" "$(rate "$(least "$import")")"
uptime
