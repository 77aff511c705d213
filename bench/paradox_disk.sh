#!/bin/bash
# Two targets beside their references, run side by side (each command in
# turn, then the next round), on two processors and on one: the shared
# generator's records as a Paradox table (pxgen) against px2html_min, pages
# in memory; and the same records as a dBASE table with the page written to
# a disk against dbf2html_min built with -DDURABLE, which flushes its page
# too. Median wall time and mean CPU time (user + system); the ratios are
# of the median wall times.
#
#   bench/paradox_disk.sh [RECORDS]     (default 1000000)
#
# Environment: BENCH_WORK (default build-bench beside the sources; the disk
# pages go to BENCH_WORK/disk-pages, so it must lie on a disk, not in
# memory), BENCH_PUBLISH (a built veltrano-publish; default
# build/cli/veltrano-publish), BENCH_SHARED (the shared material with
# bench/; default ../shared), BENCH_RUNS (default 9), BENCH_CPUS (the two
# processors; default 0,1).
set -eu
default_runs=9
source "$(dirname "$0")/settings.sh"
cpus=${BENCH_CPUS:-0,1}
one=${cpus%%,*}
out=$(mktemp -d /dev/shm/veltrano-paradox-disk.XXXXXX)
disk=$work/disk-pages
trap 'rm -rf "$out" "$disk"' EXIT
mkdir -p "$work/refs" "$disk"
export LC_ALL=C

table=$work/gen_$records.dbf
[ -f "$table" ] || python3 "$shared/bench/gen_dbf.py" "$records" "$table"
cc -O2 -o "$work/refs/pxgen" "$shared/bench/pxgen.c" $(pkg-config --cflags --libs pxlib)
[ -f "${table%.dbf}.db" ] || "$work/refs/pxgen" "$table" "${table%.dbf}.db"
cc -O2 -o "$work/refs/px2html_min" "$shared/bench/px2html_min.c"
cc -O2 -DDURABLE -o "$work/refs/dbf2html_durable" "$shared/bench/dbf2html_min.c"

names=(px2html_min "db, 2 cpus" "db, 1 cpu" "durable loop" "disk, 2 cpus" "disk, 1 cpu")
references=(0 0 0 3 3 3)
commands=(
    "taskset -c $cpus $work/refs/px2html_min ${table%.dbf}.db $out/page.html"
    "taskset -c $cpus $publish ${table%.dbf}.db $out/page.html"
    "taskset -c $one $publish ${table%.dbf}.db $out/page.html"
    "taskset -c $cpus $work/refs/dbf2html_durable $table $disk/loop.html"
    "taskset -c $cpus $publish $table $disk/page.html"
    "taskset -c $one $publish $table $disk/page.html"
)
for ((round = 0; round <= runs; round++)); do
    for i in "${!commands[@]}"; do
        # Round 0 warms the page cache and makes the pages each run
        # replaces; it is not counted.
        /usr/bin/time -o "$out/one" -f "%e %U %S" ${commands[$i]} >/dev/null 2>&1
        [ "$round" -gt 0 ] && cat "$out/one" >>"$out/times.$i"
    done
done

printf '%s records, %s runs, load average %s\n' "$records" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!commands[@]}"; do
    wall[$i]=$(cut -d' ' -f1 "$out/times.$i" | median)
    cpu=$(awk '{c += $2 + $3} END {printf "%.3f", c / NR}' "$out/times.$i")
    reference=${references[$i]}
    ratio=$(echo "${wall[$i]} ${wall[$reference]}" | awk '{printf "%.2f", $1 / $2}')
    printf '  %-14s %6.3f s wall  %6.3f s CPU  %s x %s\n' "${names[$i]}" "${wall[$i]}" "$cpu" "$ratio" \
        "${names[$reference]}"
done
