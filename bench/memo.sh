#!/bin/bash
# The memo table (the shared generator's dBASE III table with a .dbt of
# memos of 40 to 1,400 bytes) beside its references, run side by side (each
# command in turn, then the next round), all on two processors:
# dbf2html_min (the minimal loop, which prints a memo pointer's digits and
# never opens the memo file), dbf_limit (bench/ref: the floor, which reads
# the first byte of every memo's block as the page does) and
# veltrano-publish. Median wall time, mean CPU time (user + system) and
# the largest peak resident memory of the runs; the
# ratios are of the median wall times.
#
#   bench/memo.sh [RECORDS]     (default 100000)
#
# Environment: BENCH_WORK, BENCH_PUBLISH, BENCH_SHARED as for every bench
# script (settings.sh), BENCH_RUNS (default 15), BENCH_CPUS (the two
# processors; default 0,1).
set -eu
default_runs=15
source "$(dirname "$0")/settings.sh" "${1:-100000}"
cpus=${BENCH_CPUS:-0,1}
out=$(mktemp -d /dev/shm/veltrano-memo.XXXXXX)
trap 'rm -rf "$out"' EXIT
mkdir -p "$work/refs"
export LC_ALL=C

table=$work/memo_$records.dbf
[ -f "$table" ] || python3 "$shared/bench/gen_extra.py" memo "$records" "$table"
cat "$table" "${table%.dbf}.dbt" >/dev/null
cc -O2 -o "$work/refs/dbf2html_min" "$shared/bench/dbf2html_min.c"
cc -O2 -o "$work/refs/dbf_limit" "$src/bench/ref/dbf_limit.c"

names=(dbf2html_min "dbf_limit (floor)" veltrano-publish)
commands=(
    "$work/refs/dbf2html_min $table $out/page.html"
    "$work/refs/dbf_limit $table $out/page.html"
    "$publish $table $out/page.html"
)
# Wall and CPU time to the millisecond from the shell's own clock (the
# processes' rusage), the peak memory from /usr/bin/time.
TIMEFORMAT='%3R %3U %3S'
for ((round = 0; round <= runs; round++)); do
    for i in "${!commands[@]}"; do
        # Round 0 warms the page cache and is not counted.
        { time /usr/bin/time -o "$out/peak" -f "%M" taskset -c "$cpus" ${commands[$i]} >/dev/null 2>&1; } 2>"$out/one"
        [ "$round" -gt 0 ] && echo "$(cat "$out/one") $(cat "$out/peak")" >>"$out/times.$i"
    done
done

printf '%s records, %s runs, processors %s\n' "$records" "$runs" "$cpus"
for i in "${!commands[@]}"; do
    wall[$i]=$(cut -d' ' -f1 "$out/times.$i" | median)
    cpu=$(awk '{c += $2 + $3} END {printf "%.1f", 1000 * c / NR}' "$out/times.$i")
    peak=$(awk '$4 > m {m = $4} END {printf "%d", m / 1024}' "$out/times.$i")
    ratios=$(echo "${wall[$i]} ${wall[0]} ${wall[1]:-${wall[0]}}" | awk '{printf "%.2f x dbf2html_min, %.2f x the floor", $1 / $2, $1 / $3}')
    printf '  %-18s %6.1f ms wall  %6s ms CPU  %4d MB  %s\n' "${names[$i]}" "$(echo "${wall[$i]}" | awk '{print $1 * 1000}')" \
        "$cpu" "$peak" "$ratios"
done
