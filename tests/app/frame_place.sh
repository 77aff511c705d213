#!/usr/bin/env bash
# Under a window manager the main window's frame, not its client area,
# has its outer corner at the stored position (192, 114).
#   frame_place.sh VELTRANO
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/x_server.sh"
require_tools "frame place" Xvfb openbox xprop xwininfo
start_x_server
start_window_manager
"$program" &
x_server_pids+=($!)

frame=""
for _ in $(seq 100); do
    frame=$(frame_geometry "Veltrano 1.0") || frame=""
    if [[ "$frame" == "192 114 "* ]]; then
        echo "frame place: the frame's corner is at (192, 114)"
        exit 0
    fi
    sleep 0.1
done
echo "frame place: the frame (x y width height) is at '${frame:-nowhere}', not at (192, 114)" >&2
exit 1
