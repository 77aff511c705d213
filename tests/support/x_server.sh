# Sourced by the scripts that run the program in an X server of their own:
# the server, a window manager when one is wanted, and where a window's
# frame is. What they start ends with the script.
#
# The server picks a free display number itself (-displayfd), so runs of
# several checkouts on one machine never meet on one display. It never
# resets (-noreset): by default it starts over whenever its last client
# leaves, and a client connecting just then (the next run of a script)
# finds no server.

x_server_pids=()
x_server_work=$(mktemp -d)
stop_x_server() {
    for pid in "${x_server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$x_server_work"
}
trap stop_x_server EXIT

# Ends the script as skipped (exit code 77; failed in CI) unless every tool
# named after the check's name $1 is installed.
require_tools() {
    local check=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$check: $tool is not installed (apt-get install xvfb openbox x11-utils); not run"
            [ "${CI:-}" = true ] && exit 1
            exit 77
        fi
    done
}

# Starts Xvfb, with a screen of $1 (default 1024x768x24), and exports DISPLAY.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 3>"$x_server_work/display" 2>"$x_server_work/xvfb.log" &
    x_server_pids+=($!)
    for _ in $(seq 100); do
        [ -s "$x_server_work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$x_server_work/display" ]; then
        echo "the X server did not start" >&2
        cat "$x_server_work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$x_server_work/display")"
}

# Starts openbox and returns once it manages new windows (it lists its
# clients, none yet).
start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    x_server_pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "^_NET_CLIENT_LIST(WINDOW)" && return 0
        sleep 0.1
    done
    echo "the window manager did not start" >&2
    return 1
}

# Prints "X Y WIDTH HEIGHT" of the frame around the window titled $1, or
# fails while the window manager has not framed it yet.
frame_geometry() {
    local extents geometry left right top bottom
    extents=$(xprop -name "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,) || return 1
    [ -n "$extents" ] || return 1
    read -r left right top bottom <<<"$extents"
    geometry=$(xwininfo -name "$1") || return 1
    echo "$(( $(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry") - left ))" \
         "$(( $(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry") - top ))" \
         "$(( $(awk '/Width:/ {print $2}' <<<"$geometry") + left + right ))" \
         "$(( $(awk '/Height:/ {print $2}' <<<"$geometry") + top + bottom ))"
}
