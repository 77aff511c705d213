#!/usr/bin/env bash
# Runs the window test that needs a real X server (reading_in_x_server.cpp)
# in one of its own, 1280 x 1024, under a window manager: the reading of a
# large table at the normal scale, the information window at twice the
# scale. The screenshots taken go to SCREENSHOT_FOLDER.
#   in_x_server.sh TEST SCREENSHOT_FOLDER
set -euo pipefail
test=$1
export SCREENSHOTS=$2
source "$(dirname "$0")/../support/x_server.sh"
require_tools "in an X server" Xvfb openbox xprop
start_x_server 1280x1024x24
start_window_manager
rm -rf "$SCREENSHOTS" && mkdir -p "$SCREENSHOTS"
QT_QPA_PLATFORM=xcb "$test" longReadingKeepsDrawingAndIsCancelled
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "$test" informationWindowStaysInsideTheScreen
