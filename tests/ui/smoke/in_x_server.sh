#!/usr/bin/env bash
# Runs the window test that needs a real X server (reading_in_x_server.cpp)
# in one of its own, 1280 x 1024, under a window manager: the reading of a
# large table at the normal scale, the information window at twice the
# scale. The screenshots taken go to SCREENSHOT_FOLDER.
#   in_x_server.sh TEST SCREENSHOT_FOLDER
set -euo pipefail
test=$1
export SCREENSHOTS=$2
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "in an X server: $tool is not installed (apt-get install xvfb openbox x11-utils); not run"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
done
source "$(dirname "$0")/x_server.sh"
start_x_server 1280x1024x24
start_window_manager
rm -rf "$SCREENSHOTS" && mkdir -p "$SCREENSHOTS"
QT_QPA_PLATFORM=xcb "$test" longReadingKeepsDrawingAndIsCancelled
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "$test" informationWindowStaysInsideTheScreen
