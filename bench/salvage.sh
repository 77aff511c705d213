#!/bin/bash
# The salvage corpus at full size: every real table cut at every 4 KiB (the
# test cuts at a fixed sample), flipped, zeroed, without its memo file and
# with its block chain broken, each copy published with and without
# --salvage; prints the records recovered, lost and reported, by format.
# Usage: bench/salvage.sh  (BENCH_PUBLISH, BENCH_SHARED as settings.sh says)
set -euo pipefail
default_runs=1
source "$(dirname "$0")/settings.sh"
exec python3 "$src/tests/cli/salvage_corpus.py" "$publish" "$shared/tables/real" --sweep --figures
