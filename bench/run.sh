#!/bin/bash
# Whole-path benchmarks: table file in, page file out. Publishes generated
# tables with veltrano-publish and with the references side by side, each
# timed by hyperfine (median wall time, mean user and system time) and
# measured once more by /usr/bin/time for the peak resident memory.
#
#   bench/run.sh [SIZE...]        sizes: 10k 100k 1M 10M (default: all four)
#   bench/run.sh quick            10k, 100k and 1M; veltrano-publish (on two
#                                 processors and on one), the window, the
#                                 minimal loop and start-up only, 3 runs each,
#                                 wide tables up to 100k: under ten minutes
#
# Shapes: gen-dbf (the shared generator's table), goods-dbf and goods-db
# (the same records in both formats), wide-db and wide-dbf (40 fields),
# text-dbf (windows-1251 text only) and text866-dbf (the same in code page
# 866). The ratios are taken to the shared minimal loop (dbf2html_min.c) on
# the dBASE table of the shape, for goods-db on goods-dbf's.
#
# Environment:
#   BENCH_WORK      work folder for the build, tables and results
#                   (default: build-bench beside the sources; never committed)
#   BENCH_PAGES     folder the pages are written to (default: a folder in
#                   /dev/shm, so that the disk's write-back does not time the
#                   programs; each page is removed once measured)
#   BENCH_LO_MAX    largest size LibreOffice is given (default 100k; "none" skips it)
#   BENCH_PY_MAX    largest size the dbfread script is given (default 1M)
#   BENCH_WIDE_MAX  largest size of the wide tables (default 1M)
#   BENCH_ONLY      space-separated tools to run (default: all): veltrano window
#                   minimal limit cat px dbfread libreoffice flush startup
#   BENCH_SHARED    the shared material holding bench/dbf2html_min.c and
#                   bench/gen_dbf.py (default: ../shared beside the sources)
#   BENCH_DISK_PAGES  folder on a disk for the flush's cost (default: pages
#                   beside the tables): veltrano-publish, which flushes the
#                   page and its folder, against publish_unflushed, which does not
#   BENCH_PUBLISH   a veltrano-publish already built (the project is then not
#                   built here; the generator must exist in BENCH_WORK)
#   BENCH_WINDOW    with BENCH_PUBLISH: the window_publish built beside it
#
# Results: $BENCH_WORK/results/results.tsv (one line per measurement) and
# results.md (the tables of bench/README.md).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${BENCH_WORK:-$ROOT/build-bench}
PAGES=${BENCH_PAGES:-/dev/shm/veltrano-bench-pages}
DISK_PAGES=${BENCH_DISK_PAGES:-$WORK/disk-pages}
SIZES=("$@")
QUICK=
if [ "${1:-}" = quick ]; then
    QUICK=yes
    SIZES=(10k 100k 1M)
fi
[ ${#SIZES[@]} -eq 0 ] && SIZES=(10k 100k 1M 10M)
LO_MAX=${BENCH_LO_MAX:-100k}
PY_MAX=${BENCH_PY_MAX:-1M}
WIDE_MAX=${BENCH_WIDE_MAX:-$([ -n "$QUICK" ] && echo 100k || echo 1M)}
ONLY=${BENCH_ONLY:-$([ -n "$QUICK" ] && echo "veltrano window minimal startup" ||
    echo "veltrano window minimal limit cat px dbfread libreoffice flush startup")}
SHARED=${BENCH_SHARED:-$ROOT/../shared}

# shellcheck source=../scripts/deps.sh
source "$ROOT/scripts/deps.sh"
install_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" hyperfine time python3-dbfread pxlib-dev \
    pkg-config
case " $ONLY " in *" libreoffice "*) [ "$LO_MAX" != none ] &&
    install_packages libreoffice-calc libreoffice-base-drivers ;; esac

records() {
    case $1 in
    10k) echo 10000 ;; 100k) echo 100000 ;; 1M) echo 1000000 ;; 10M) echo 10000000 ;;
    *) echo "unknown size $1" >&2; exit 64 ;;
    esac
}
# True when size $1 is at most size $2 ("none" admits nothing).
within() { [ "$2" != none ] && [ "$(records "$1")" -le "$(records "$2")" ]; }
wanted() { case " $ONLY " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
# Fewer runs for the long ones; hyperfine reports the median of them.
runs_for() {
    [ -n "$QUICK" ] && { echo 3; return; }
    case $1 in 10k) echo 10 ;; 100k) echo 5 ;; 1M) echo 5 ;; 10M) echo 3 ;; esac
}

echo "== build"
if [ -z "${BENCH_PUBLISH:-}" ]; then
    cmake -S "$ROOT" -B "$WORK" -G Ninja -DVELTRANO_BENCH=ON -DVELTRANO_TESTS=OFF >/dev/null
    ninja -C "$WORK" -j2 veltrano-publish window_publish publish_unflushed make_bench_tables >/dev/null
fi
mkdir -p "$WORK/refs" "$WORK/tables" "$PAGES" "$DISK_PAGES" "$WORK/results"
CFLAGS_REF=(-O2 -Wall -Wextra -Werror)
cc "${CFLAGS_REF[@]}" -o "$WORK/refs/dbf_limit" "$ROOT/bench/ref/dbf_limit.c"
# shellcheck disable=SC2046
cc "${CFLAGS_REF[@]}" -o "$WORK/refs/px_page" "$ROOT/bench/ref/px_page.c" $(pkg-config --cflags --libs pxlib) -lm
# The minimal loop the ratios are taken to, built from the shared material
# as it stands (it is not part of the project).
cc -O2 -o "$WORK/refs/dbf2html_min" "$SHARED/bench/dbf2html_min.c"
PUBLISH=${BENCH_PUBLISH:-$WORK/cli/veltrano-publish}
WINDOW=${BENCH_WINDOW:-$WORK/bench/window_publish}
UNFLUSHED=$(dirname "$WINDOW")/publish_unflushed
GENERATE=$WORK/bench/make_bench_tables

RESULTS=$WORK/results/results.tsv
[ -f "$RESULTS" ] || printf 'shape\tsize\ttool\truns\twall_s\tuser_s\tsys_s\tpeak_kb\tpage_bytes\tsame_lines\n' >"$RESULTS"

# measure SHAPE SIZE TOOL RUNS PAGE REFERENCE_PAGE COMMAND...
# Records one result line; the page is compared with the reference page
# after the heading line (which names the table) and then removed.
measure() {
    local shape=$1 size=$2 tool=$3 runs=$4 page=$5 reference=$6
    shift 6
    local json=$WORK/results/$shape-$size-$tool.json
    echo "-- $shape $size $tool"
    local cmd
    cmd=$(printf '%q ' "$@")
    if ! hyperfine --style basic --runs "$runs" --warmup 1 \
        --export-json "$json" "$cmd" >/dev/null; then
        printf '%s\t%s\t%s\t%s\tfailed\t\t\t\t\t\n' "$shape" "$size" "$tool" "$runs" >>"$RESULTS"
        return
    fi
    local peak
    peak=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1)
    local bytes same=-
    bytes=$(stat -c %s "$page" 2>/dev/null || echo 0)
    if [ -n "$reference" ] && [ -f "$reference" ] && [ "$page" != "$reference" ]; then
        if cmp -s <(sed 10d "$page") <(sed 10d "$reference"); then same=yes; else same=no; fi
    fi
    /usr/bin/python3 - "$json" "$shape" "$size" "$tool" "$runs" "$peak" "$bytes" "$same" >>"$RESULTS" <<'EOF'
import json, sys
path, shape, size, tool, runs, peak, size_bytes, same = sys.argv[1:]
r = json.load(open(path))["results"][0]
print("\t".join([shape, size, tool, runs, "%.4f" % r["median"], "%.4f" % r["user"], "%.4f" % r["system"],
                 peak, size_bytes, same]))
EOF
    [ "$page" != "$reference" ] && rm -f "$page"
    return 0
}

# measure_run SHAPE SIZE RUNS COMMAND...: the window's run alone, from the
# click to the saved page, as window_publish --times reports it; the median
# wall time and the mean user and system time of RUNS runs after one
# warm-up, recorded as the tool "window-run". Its peak memory and page are
# the whole window's, measured beside it.
measure_run() {
    local shape=$1 size=$2 runs=$3
    shift 3
    echo "-- $shape $size window-run"
    local times=$WORK/results/$shape-$size-window-run.txt
    : >"$times"
    local i line
    for i in $(seq 0 "$runs"); do
        if ! line=$("$@" 2>&1 >/dev/null | grep '^run: '); then
            printf '%s\t%s\twindow-run\t%s\tfailed\t\t\t\t\t\n' "$shape" "$size" "$runs" >>"$RESULTS"
            return 0
        fi
        [ "$i" -gt 0 ] && echo "$line" >>"$times"
    done
    /usr/bin/python3 - "$times" "$shape" "$size" "$runs" >>"$RESULTS" <<'EOF'
import re, statistics, sys
path, shape, size, runs = sys.argv[1:]
seen = [[float(x) for x in re.findall(r"([0-9.]+) s", line)] for line in open(path)]
print("\t".join([shape, size, "window-run", runs, "%.4f" % statistics.median(r[0] for r in seen),
                 "%.4f" % statistics.mean(r[1] for r in seen), "%.4f" % statistics.mean(r[2] for r in seen),
                 "", "", "-"]))
EOF
}

# Start-up: the tool's --version (the 10k tables show a short walk).
if wanted startup; then
    measure startup - veltrano "$(runs_for 10k)" "$PAGES/no-page" "" env LC_ALL=C "$PUBLISH" --version
fi

for size in "${SIZES[@]}"; do
    n=$(records "$size")
    runs=$(runs_for "$size")
    echo "== $size records"
    shapes=(gen-dbf goods-dbf goods-db text-dbf text866-dbf)
    within "$size" "$WIDE_MAX" && shapes+=(wide-db wide-dbf)
    for shape in "${shapes[@]}"; do
        ext=${shape##*-}
        table=$WORK/tables/$shape-$size.$ext
        if [ "$shape" = gen-dbf ]; then
            # The shared generator's table, the one the minimal loop is made for.
            [ -f "$table" ] || /usr/bin/python3 "$SHARED/bench/gen_dbf.py" "$n" "$table"
        fi
        [ -f "$table" ] || "$GENERATE" "$shape" "$n" "$table"
        cat "$table" >/dev/null # the page cache holds the table for every tool alike
    done
    for shape in "${shapes[@]}"; do
        ext=${shape##*-}
        table=$WORK/tables/$shape-$size.$ext
        pages=$PAGES/$shape-$size
        # The limit loop's page is the yardstick of lines for the dBASE goods
        # table; the Paradox goods table holds the same records, so the same lines.
        reference=$PAGES/goods-dbf-$size-limit.html
        case $shape in goods-*) ;; *) reference="" ;; esac
        # The minimal loop reads plain dBASE III tables (C, N, D and L
        # fields). It writes dates as DD.MM.YYYY and escapes nothing, so its
        # lines are not compared; the tool is timed on one processor beside
        # it too (the loop is single-threaded; the tool then walks in order).
        case $shape in gen-dbf | goods-dbf | text-dbf | text866-dbf) minimal_reads=yes ;; *) minimal_reads= ;; esac
        if [ -n "$minimal_reads" ] && wanted minimal; then
            measure "$shape" "$size" minimal "$runs" "$pages-minimal.html" "" \
                "$WORK/refs/dbf2html_min" "$table" "$pages-minimal.html"
            measure "$shape" "$size" veltrano-1cpu "$runs" "$pages-veltrano-1cpu.html" "" \
                env LC_ALL=C taskset -c 0 "$PUBLISH" "$table" "$pages-veltrano-1cpu.html"
        fi
        if [ "$shape" = goods-dbf ]; then
            "$WORK/refs/dbf_limit" "$table" "$reference"
            wanted limit && measure "$shape" "$size" limit "$runs" "$reference" "$reference" \
                "$WORK/refs/dbf_limit" "$table" "$reference"
            if wanted cat; then
                measure "$shape" "$size" cat+write "$runs" "$pages-cat.html" "" \
                    sh -c 'cat "$1" >/dev/null && head -c "$2" /dev/zero >"$3"' sh "$table" \
                    "$(stat -c %s "$reference")" "$pages-cat.html"
            fi
        fi
        wanted veltrano && measure "$shape" "$size" veltrano "$runs" "$pages-veltrano.html" "$reference" \
            env LC_ALL=C "$PUBLISH" "$table" "$pages-veltrano.html"
        # What flushing the page costs: /dev/shm keeps nothing to flush, so
        # these two write to a disk.
        if wanted flush && [ "$shape" = goods-dbf ]; then
            measure "$shape" "$size" veltrano-disk "$runs" "$DISK_PAGES/$shape-$size.html" "$reference" \
                env LC_ALL=C "$PUBLISH" "$table" "$DISK_PAGES/$shape-$size.html"
            measure "$shape" "$size" unflushed-disk "$runs" "$DISK_PAGES/$shape-$size.html" "$reference" \
                env LC_ALL=C "$UNFLUSHED" "$table" "$DISK_PAGES/$shape-$size.html"
        fi
        # The window's generate run, its two dialogs answered at once. Its
        # page waits for the save dialog in the cache folder, here on the
        # pages' file system, as a user's cache and pages share the home folder.
        # Timed twice: the whole process (Qt's start-up included), and the run
        # from the click to the saved page, which is what the user waits for
        # once the window is up. The tool's figure both are compared with is
        # its whole process, its own start-up included.
        case $shape in goods-* | gen-*)
            if wanted window; then
                window=(env LC_ALL=C QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$PAGES/cache" "$WINDOW")
                measure "$shape" "$size" window "$runs" "$pages-window.html" "$reference" \
                    "${window[@]}" "$table" "$pages-window.html"
                measure_run "$shape" "$size" "$runs" "${window[@]}" --times "$table" "$pages-window.html"
                rm -f "$pages-window.html"
            fi
            ;;
        esac
        case $shape in
        *-db)
            wanted px && measure "$shape" "$size" pxlib "$runs" "$pages-px.html" "$reference" \
                "$WORK/refs/px_page" "$table" "$pages-px.html"
            ;;
        *-dbf)
            if wanted dbfread && within "$size" "$PY_MAX"; then
                measure "$shape" "$size" dbfread "$([ "$runs" -gt 3 ] && echo 3 || echo "$runs")" \
                    "$pages-dbfread.html" "$reference" /usr/bin/python3 "$ROOT/bench/ref/dbfread_page.py" "$table" \
                    "$pages-dbfread.html"
            fi
            ;;
        esac
        # LibreOffice reads no Paradox tables: it is given the dBASE ones only.
        if wanted libreoffice && [ "$ext" = dbf ] && within "$size" "$LO_MAX"; then
            lo_dir=$PAGES/lo-$shape-$size
            measure "$shape" "$size" libreoffice "$([ "$runs" -gt 3 ] && echo 3 || echo "$runs")" \
                "$lo_dir/$shape-$size.html" "" timeout 1800 soffice \
                "-env:UserInstallation=file://$WORK/lo-profile" --headless --convert-to html \
                --outdir "$lo_dir" "$table"
        fi
    done
    rm -f "$PAGES"/*-"$size"-limit.html
done

/usr/bin/python3 "$ROOT/bench/summarize.py" "$RESULTS" >"$WORK/results/results.md"
cat "$WORK/results/results.md"
