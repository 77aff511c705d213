#!/bin/bash
# The shared generator's records as an XML data packet and as a text table
# beside their references, run side by side (each command in turn, then the
# next round): veltrano-publish on two processors and on one against
# xml_parse_min (expat parsing the packet, no output) and dbf2html_min (the
# minimal loop over the same records as a dBASE table). Median wall time,
# mean CPU time (user + system) and the largest peak resident memory of the
# runs; the ratios are of the median wall times.
#
#   bench/shapes.sh [RECORDS]     (default 1000000)
#
# Environment: BENCH_WORK (default build-bench beside the sources),
# BENCH_PUBLISH (a built veltrano-publish; default build/cli/veltrano-publish),
# BENCH_SHARED (the shared material with bench/; default ../shared),
# BENCH_RUNS (default 5), BENCH_CPUS (the two processors; default 0,1).
set -eu
default_runs=5
source "$(dirname "$0")/settings.sh"
cpus=${BENCH_CPUS:-0,1}
one=${cpus%%,*}
out=$(mktemp -d /dev/shm/veltrano-shapes.XXXXXX)
trap 'rm -rf "$out"' EXIT
mkdir -p "$work/refs"
export LC_ALL=C

table=$work/gen_$records.dbf
[ -f "$table" ] || python3 "$shared/bench/gen_dbf.py" "$records" "$table"
[ -f "${table%.dbf}.xml" ] || python3 "$shared/bench/gen_shapes.py" xml "$table" "${table%.dbf}.xml"
[ -f "${table%.dbf}.txt" ] || python3 "$shared/bench/gen_shapes.py" txt "$table" "${table%.dbf}.txt"
cc -O2 -o "$work/refs/dbf2html_min" "$shared/bench/dbf2html_min.c"
cc -O2 -o "$work/refs/xml_parse_min" "$shared/bench/xml_parse_min.c" -lexpat

names=(xml_parse_min "xml, 2 cpus" "xml, 1 cpu" dbf2html_min "txt, 2 cpus" "txt, 1 cpu")
commands=(
    "taskset -c $cpus $work/refs/xml_parse_min ${table%.dbf}.xml"
    "taskset -c $cpus $publish ${table%.dbf}.xml $out/page.html"
    "taskset -c $one $publish ${table%.dbf}.xml $out/page.html"
    "taskset -c $cpus $work/refs/dbf2html_min $table $out/page.html"
    "taskset -c $cpus $publish ${table%.dbf}.txt $out/page.html"
    "taskset -c $one $publish ${table%.dbf}.txt $out/page.html"
)
for ((round = 0; round <= runs; round++)); do
    for i in "${!commands[@]}"; do
        # Round 0 warms the page cache and is not counted.
        /usr/bin/time -o "$out/one" -f "%e %U %S %M" ${commands[$i]} >/dev/null 2>&1
        [ "$round" -gt 0 ] && cat "$out/one" >>"$out/times.$i"
    done
done

printf '%s records, %s runs\n' "$records" "$runs"
for i in "${!commands[@]}"; do
    wall[$i]=$(cut -d' ' -f1 "$out/times.$i" | median)
    cpu=$(awk '{c += $2 + $3} END {printf "%.3f", c / NR}' "$out/times.$i")
    peak=$(awk '$4 > m {m = $4} END {printf "%d", m / 1024}' "$out/times.$i")
    reference=$((i < 3 ? 0 : 3))
    ratio=$(echo "${wall[$i]} ${wall[$reference]}" | awk '{printf "%.2f", $1 / $2}')
    printf '  %-14s %6.3f s wall  %6.3f s CPU  %4d MB  %s x %s\n' "${names[$i]}" "${wall[$i]}" "$cpu" "$peak" \
        "$ratio" "${names[$reference]}"
done
