#!/usr/bin/env bash
# Makes the two screenshots beside this script from a real run of the build
# (default: build/ of the checkout): window.png, the window as it opens in an
# X server of its own under a window manager, frame and all; page.png, the
# page of a real table in a browser.
#   resources/screenshots/make_screenshots.sh [BUILD_DIR]
# Needs Xvfb, openbox, xwininfo and xprop (x11-utils) and chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
ninja -C "$build" veltrano veltrano-publish grab_screen >/dev/null
source "$root/tests/support/x_server.sh"
work=$x_server_work

# The page: a real Paradox table (beside the project, in ../shared) published
# by the tool under en_US, whose dates have four-digit years, and shown by
# the browser. The locale is built here, as the tests build theirs, so the
# picture does not depend on the machine's locales. The heading shows the
# table's path: a short one that stays the same.
orders=$root/../shared/tables/real/paradoxdriver/db/ORDERS.DB
[ -f "$orders" ] || { echo "screenshots: $orders is missing" >&2; exit 1; }
bash "$root/tests/support/generate_locales.sh" "$work/locales" en_US >/dev/null
sample=/tmp/veltrano-sample
rm -rf "$sample" && mkdir "$sample"
cp "$orders" "${orders%.DB}.PX" "$sample/"
LOCPATH=$work/locales "$build/cli/veltrano-publish" --locale=en_US.UTF-8 "$sample/ORDERS.DB" "$work/orders.html"
rm -rf "$sample"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium --headless "${sandbox[@]}" --hide-scrollbars --window-size=1100,400 \
    --screenshot="$here/page.png" "file://$work/orders.html" 2>/dev/null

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
