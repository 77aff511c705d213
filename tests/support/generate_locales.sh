#!/usr/bin/env bash
# Builds the UTF-8 locales the locale tests read into a folder of their own,
# which the tests name in LOCPATH: no root is needed and the machine's own
# locales are neither needed nor seen. A locale built before is kept; one
# that cannot be built is named and left out, and the tests needing it skip.
set -u
dir=${1:?usage: generate_locales.sh DIR LANGUAGE_TERRITORY...}
shift
mkdir -p "$dir" || exit 1
if ! command -v localedef >/dev/null; then
    echo "no localedef (package locales): the tests needing $* will skip"
    exit 0
fi
for name in "$@"; do
    target="$dir/$name.UTF-8"
    [ -f "$target/LC_TIME" ] && continue
    # Built beside the target and moved in whole, so a run cut short
    # leaves no half-built locale that would count as built.
    partial="$dir/.partial-$name"
    rm -rf "$partial"
    # -c: the locale sources carry warnings that do not touch the data read.
    if localedef --no-archive -c -i "$name" -f UTF-8 "$partial" >/dev/null 2>&1 && [ -f "$partial/LC_TIME" ]; then
        mv "$partial" "$target"
    else
        rm -rf "$partial"
        echo "could not build the locale $name.UTF-8: the tests needing it will skip"
    fi
done
exit 0
