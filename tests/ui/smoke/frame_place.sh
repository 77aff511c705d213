#!/usr/bin/env bash
# Under a window manager the main window's frame, not its client area,
# has its outer corner at the stored position (192, 114).
#   frame_place.sh VELTRANO
set -euo pipefail
program=$1
for tool in Xvfb openbox xprop xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "frame place: $tool is not installed (apt-get install xvfb openbox x11-utils); not checked"
        [ "${CI:-}" = true ] && exit 1
        exit 77
    fi
done
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# Openbox lists its clients (none yet) once it manages new windows.
for _ in $(seq 100); do
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "^_NET_CLIENT_LIST(WINDOW)" && break
    sleep 0.1
done
"$program" &
pids+=($!)

title="Veltrano 1.0"
for _ in $(seq 100); do
    extents=$(xprop -name "$title" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,) || true
    if [ -n "$extents" ]; then
        read -r left _ top _ <<<"$extents"
        geometry=$(xwininfo -name "$title")
        x=$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry") - left ))
        y=$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry") - top ))
        [ "$x,$y" = "192,114" ] && { echo "frame place: the frame's corner is at (192, 114)"; exit 0; }
    fi
    sleep 0.1
done
echo "frame place: the frame's corner is at (${x:-?}, ${y:-?}), not (192, 114)" >&2
exit 1
