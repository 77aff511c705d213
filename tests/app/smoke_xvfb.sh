#!/usr/bin/env bash
# Starts the program in an X server of its own, twice, and expects exit
# code 0 each time:
# - plain: waits for the main window and closes it the way a window
#   manager would;
# - with a table on the command line (as a file manager starts it): the
#   table is published at once, so the save dialog comes up, titled exactly
#   "Save As"; it is closed (cancelled, so no page is written), then the
#   main window.
#   smoke_xvfb.sh VELTRANO CLOSE_WINDOW TABLE
set -euo pipefail
program=$1
closer=$2
table=$3
source "$(dirname "$0")/../support/x_server.sh"
start_x_server
# The program runs in a folder of its own, where a page would land.
work=$x_server_work/run
mkdir "$work"

# run NAME ARGUMENTS... -- TITLES...: starts the program with the arguments
# and closes the windows of the titles in turn.
run() {
    local name=$1
    shift
    local arguments=()
    while [ "$1" != "--" ]; do arguments+=("$1"); shift; done
    shift
    (cd "$work" && exec "$program" "${arguments[@]}") &
    local pid=$!
    for title in "$@"; do
        if ! "$closer" "$title"; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null || true
            echo "smoke ($name): no window titled \"$title\" was shown" >&2
            exit 1
        fi
    done
    local status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "smoke ($name): the program ended with exit code $status" >&2
        exit 1
    fi
}

run plain -- "Veltrano 1.0"
run "with a table" "$table" -- "Save As" "Veltrano 1.0"
if [ -n "$(find "$work" -name '*.htm*')" ]; then
    echo "smoke (with a table): a page was written though the save dialog was cancelled" >&2
    exit 1
fi
echo "smoke: started plain and with a table; the save dialog came up; closed with exit code 0"
