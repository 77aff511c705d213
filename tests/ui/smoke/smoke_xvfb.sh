#!/usr/bin/env bash
# Starts the program in an X server of its own, waits for its main window,
# closes it the way a window manager would, and expects exit code 0.
#   smoke_xvfb.sh VELTRANO CLOSE_MAIN_WINDOW
# The server picks a free display number itself (-displayfd), so smoke runs
# of several checkouts on one machine never meet on one display.
set -euo pipefail
program=$1
closer=$2
work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "smoke: the X server did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

"$program" &
pid=$!
if ! "$closer"; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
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
