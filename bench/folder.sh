#!/bin/bash
# A folder of small tables in one run (veltrano-publish -d OUT FOLDER): on N
# processors, one table at a time (-j 1) against one per processor (-j N),
# both held to the same N processors by taskset and run in turn; median wall
# time, mean CPU time (user + system) and the speed-up, which the target
# wants at 0.6 x N or more. The N processors are the N idlest over the second
# before that N's runs: on a shared machine a processor another program
# keeps busy would halve a job. The tables are generated dBASE and Paradox
# tables of the same records, spread over sub-folders as a copied old
# machine has them; the pages go to /dev/shm.
#
#   bench/folder.sh [TABLES [RECORDS]]     default: 1000 tables of 10000 records
#
# Environment: BENCH_WORK (default build-bench beside the sources; the
# generator is built there, the tables kept there), BENCH_PUBLISH (a built
# veltrano-publish; default build/cli/veltrano-publish), BENCH_RUNS (default
# 5), BENCH_PROCESSORS (the counts of processors, default "2 4 8" and all).
set -euo pipefail
default_runs=5
tables=${1:-1000}
# settings.sh takes the records from the first argument.
set -- "${2:-10000}"
source "$(dirname "$0")/settings.sh"
processors=${BENCH_PROCESSORS:-"2 4 8 $(nproc)"}
out=$(mktemp -d /dev/shm/veltrano-folder.XXXXXX)
trap 'rm -rf "$out"' EXIT

generate=$work/bench/make_bench_tables
if [ ! -x "$generate" ]; then
    cmake -S "$src" -B "$work" -G Ninja -DVELTRANO_BENCH=ON -DVELTRANO_TESTS=OFF >/dev/null
    ninja -C "$work" -j2 make_bench_tables >/dev/null
fi
# One table of each format, copied: the tables differ only in name and
# place, which is all a batch cares about.
folder=$work/tables/folder-$tables-$records
if [ ! -d "$folder" ]; then
    mkdir -p "$folder.tmp"
    "$generate" goods-dbf "$records" "$folder.tmp/seed.dbf"
    "$generate" goods-db "$records" "$folder.tmp/seed.db"
    for ((i = 0; i < tables; i++)); do
        sub=$folder.tmp/dept$((i % 10))
        mkdir -p "$sub"
        if ((i % 2)); then cp "$folder.tmp/seed.db" "$sub/T$i.DB"; else cp "$folder.tmp/seed.dbf" "$sub/t$i.dbf"; fi
    done
    rm "$folder.tmp"/seed.*
    mv "$folder.tmp" "$folder"
fi

# The `count` processors idle longest over the next second, as taskset's list.
idlest() {
    local before after
    before=$(awk '/^cpu[0-9]/ {print substr($1, 4), $5}' /proc/stat)
    sleep 1
    after=$(awk '/^cpu[0-9]/ {print substr($1, 4), $5}' /proc/stat)
    join <(echo "$before") <(echo "$after") | awk '{print $3 - $2, $1}' | sort -rn | head -n "$1" |
        awk '{print $2}' | sort -n | paste -sd,
}
meanCpu() { awk '{c += $2 + $3} END {printf "%.2f", c / NR}' "$1"; }

echo "$tables tables of $records records, $runs runs, $(nproc) processors"
"$publish" -q -j 1 -d "$out/pages" "$folder"  # the tables into the page cache
for n in $processors; do
    cpus=$(idlest "$n")
    load=$(cut -d' ' -f1 /proc/loadavg)
    rm -f "$out"/times.*
    for ((round = 0; round < runs; round++)); do
        for jobs in 1 "$n"; do
            rm -rf "$out/pages"
            /usr/bin/time -o "$out/one" -f "%e %U %S" taskset -c "$cpus" "$publish" -q -j "$jobs" -d "$out/pages" \
                "$folder"
            cat "$out/one" >>"$out/times.$jobs"
        done
    done
    one=$(cut -d' ' -f1 "$out/times.1" | median)
    many=$(cut -d' ' -f1 "$out/times.$n" | median)
    printf '  %2d processors (%s; load %s): -j 1 %.2f s (CPU %s s), -j %d %.2f s (CPU %s s): %.2f x, target %.1f x\n' \
        "$n" "$cpus" "$load" "$one" "$(meanCpu "$out/times.1")" "$n" "$many" "$(meanCpu "$out/times.$n")" \
        "$(echo "$one $many" | awk '{print $1 / $2}')" "$(echo "$n" | awk '{print 0.6 * $1}')"
done
