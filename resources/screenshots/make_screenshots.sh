#!/usr/bin/env bash
# Makes the two screenshots beside this script from a real run of the build
# (default: build/ of the checkout): window.png, the window as it opens in an
# X server of its own under a window manager, frame and all; page.png, the
# sample table's page in a browser.
#   resources/screenshots/make_screenshots.sh [BUILD_DIR]
# Needs Xvfb, openbox, xwininfo and xprop (x11-utils) and chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
ninja -C "$build" veltrano veltrano-publish grab_screen >/dev/null
source "$root/tests/ui/smoke/x_server.sh"
work=$x_server_work

# The page: the sample table published by the tool, shown by the browser.
# The heading shows the table's path: a short one that stays the same.
sample=/tmp/veltrano-sample
rm -rf "$sample" && mkdir "$sample"
cp "$root/resources/sample/goods.dbf" "$sample/"
"$build/cli/veltrano-publish" "$sample/goods.dbf" "$work/goods.html"
rm -rf "$sample"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium --headless "${sandbox[@]}" --hide-scrollbars --window-size=800,360 \
    --screenshot="$here/page.png" "file://$work/goods.html" 2>/dev/null

# The window, with its frame, at the place it opens.
start_x_server
start_window_manager
"$build/app/veltrano" &
x_server_pids+=($!)
for _ in $(seq 100); do frame_geometry "Veltrano 1.0" >/dev/null && break; sleep 0.1; done
sleep 1
read -r x y width height < <(frame_geometry "Veltrano 1.0")
echo "window frame at ($x, $y), $width x $height"
# A margin of the desktop around the frame.
"$build/resources/grab_screen" $((x - 24)) $((y - 24)) $((width + 48)) $((height + 48)) "$here/window.png"
echo "wrote $here/page.png and $here/window.png"
