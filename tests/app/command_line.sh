#!/usr/bin/env bash
# The window program's command line, outside any window:
#   command_line.sh VELTRANO
set -uo pipefail
program=$1
status=0
fail() { echo "command line: $*" >&2; status=1; }

# No display at all: one line naming what is missing and the tool that
# needs none; exit code 1, not Qt's abort.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 1 ] || fail "without a display the exit code is $code, not 1"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without a display it says more than one line: $out"
[[ "$out" == *"no display"* && "$out" == *veltrano-publish* ]] || fail "without a display it says: $out"

out=$("$program" --help) || fail "--help fails"
[[ "$out" == Usage:\ veltrano* ]] || fail "--help prints: $out"
out=$("$program" --version) || fail "--version fails"
[ "$out" = "veltrano 1.0.0.0" ] || fail "--version prints: $out"
# Qt's own options are the user's file names or unknown options, never Qt's.
"$program" -reverse >/dev/null 2>&1
[ $? -eq 64 ] || fail "-reverse is not refused as an unknown option"
"$program" a.dbf b.dbf >/dev/null 2>&1
[ $? -eq 64 ] || fail "two tables are not refused"

[ $status -eq 0 ] && echo "command line: no display, help, version and refusals as expected"
exit $status
