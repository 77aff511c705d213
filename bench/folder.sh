#!/bin/bash
# A folder of small tables in one run: veltrano-publish -d OUT FOLDER with one
# table at a time (-j 1), with one per processor, and with one per processor
# writing the site index and the report too, timed by hyperfine (median wall
# time; hyperfine also gives the user and system CPU time, the figures that
# hold on a busy machine). The tables are generated dBASE and Paradox tables of
# the same records, spread over sub-folders as a copied old machine has them.
#
#   bench/folder.sh [TABLES [RECORDS]]     default: 1000 tables of 10000 records
#
# Environment:
#   BENCH_WORK     work folder for the build and the tables (default:
#                  build-bench beside the sources; never committed)
#   BENCH_PAGES    folder the pages go to (default: a folder in /dev/shm,
#                  removed after each run)
#   BENCH_PUBLISH  a veltrano-publish already built (the project is then not
#                  built here; the generator must exist in BENCH_WORK)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
TABLES=${1:-1000}
RECORDS=${2:-10000}
WORK=${BENCH_WORK:-$ROOT/build-bench}
PAGES=${BENCH_PAGES:-$(mktemp -d /dev/shm/veltrano-folder-bench.XXXXXX)}
trap 'rm -rf "$PAGES"' EXIT

if [ -z "${BENCH_PUBLISH:-}" ]; then
    cmake -S "$ROOT" -B "$WORK" -G Ninja -DVELTRANO_BENCH=ON -DVELTRANO_TESTS=OFF >/dev/null
    ninja -C "$WORK" -j2 veltrano-publish make_bench_tables >/dev/null
fi
PUBLISH=${BENCH_PUBLISH:-$WORK/cli/veltrano-publish}
GENERATE=$WORK/bench/make_bench_tables

# One table of each format, copied: the tables differ only in name and
# place, which is all a batch cares about.
FOLDER=$WORK/tables/folder-$TABLES-$RECORDS
if [ ! -d "$FOLDER" ]; then
    mkdir -p "$FOLDER.tmp"
    "$GENERATE" goods-dbf "$RECORDS" "$FOLDER.tmp/seed.dbf"
    "$GENERATE" goods-db "$RECORDS" "$FOLDER.tmp/seed.db"
    for ((i = 0; i < TABLES; i++)); do
        sub=$FOLDER.tmp/dept$((i % 10))
        mkdir -p "$sub"
        if ((i % 2)); then cp "$FOLDER.tmp/seed.db" "$sub/T$i.DB"; else cp "$FOLDER.tmp/seed.dbf" "$sub/t$i.dbf"; fi
    done
    rm "$FOLDER.tmp"/seed.*
    mv "$FOLDER.tmp" "$FOLDER"
fi

PROCESSORS=$(nproc)
echo "$TABLES tables of $RECORDS records, $PROCESSORS processors"
hyperfine --runs 3 --prepare "rm -rf '$PAGES/out'" \
    -n "one at a time" "'$PUBLISH' -j 1 -d '$PAGES/out' '$FOLDER'" \
    -n "one per processor" "'$PUBLISH' -j $PROCESSORS -d '$PAGES/out' '$FOLDER'" \
    -n "one per processor, --index --report" \
    "'$PUBLISH' -j $PROCESSORS --index --report='$PAGES/out/report.json' -d '$PAGES/out' '$FOLDER'"
