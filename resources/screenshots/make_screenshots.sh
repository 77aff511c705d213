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
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The page: the sample table published by the tool, shown by the browser.
mkdir -p "$work/tables"
cp "$root/resources/sample/goods.dbf" "$work/tables/"
(cd "$work" && "$build/cli/veltrano-publish" tables/goods.dbf goods.html)
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium --headless "${sandbox[@]}" --hide-scrollbars --window-size=800,360 \
    --screenshot="$here/page.png" "file://$work/goods.html" 2>/dev/null

# The window, with its frame, at the place it opens.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$build/app/veltrano" &
pids+=($!)
for _ in $(seq 100); do xwininfo -name "Veltrano 1.0" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
geometry=$(xwininfo -name "Veltrano 1.0")
# The window manager's frame around the window: left, right, top, bottom.
read -r left right top bottom < <(xprop -name "Veltrano 1.0" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
x=$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry") - left ))
y=$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry") - top ))
width=$(( $(awk '/Width:/ {print $2}' <<<"$geometry") + left + right ))
height=$(( $(awk '/Height:/ {print $2}' <<<"$geometry") + top + bottom ))
echo "window frame at ($x, $y), $width x $height"
# A margin of the desktop around the frame.
"$build/resources/grab_screen" $((x - 24)) $((y - 24)) $((width + 48)) $((height + 48)) "$here/window.png"
echo "wrote $here/page.png and $here/window.png"
