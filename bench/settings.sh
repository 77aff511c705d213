# Sourced by the bench scripts, after they set default_runs: the sources
# (src), the records asked for (the script's first argument, default
# 1000000), and BENCH_WORK (default build-bench beside the sources),
# BENCH_PUBLISH (a built veltrano-publish; default build/cli/veltrano-publish),
# BENCH_SHARED (the shared material; default ../shared) and BENCH_RUNS
# (default the script's default_runs) as work, publish, shared and runs.
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
records=${1:-1000000}
work=${BENCH_WORK:-$src/build-bench}
publish=${BENCH_PUBLISH:-$src/build/cli/veltrano-publish}
shared=${BENCH_SHARED:-$src/../shared}
runs=${BENCH_RUNS:-$default_runs}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
