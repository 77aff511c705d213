#!/usr/bin/env bash
# Starts the program in a fresh X server, waits for its main window, closes
# it like a window manager would, and expects exit code 0.
#   smoke_xvfb.sh VELTRANO CLOSE_MAIN_WINDOW
set -euo pipefail
program=$1
closer=$2
exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" &
    pid=$!
    if ! "$2"; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        echo "smoke: the main window was not shown" >&2
        exit 1
    fi
    status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "smoke: the program ended with exit code $status" >&2
        exit 1
    fi
    echo "smoke: started, showed its window, closed with exit code 0"
' smoke "$program" "$closer"
