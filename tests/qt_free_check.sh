#!/usr/bin/env bash
# The command-line tool and the Access reader it starts load no Qt library:
# they start on a server without Qt's start-up cost. Prints each Qt library
# a program would load and fails if there is one.
set -u
[ $# -gt 0 ] || { echo "usage: qt_free_check.sh PROGRAM..."; exit 2; }
found=0
for program in "$@"; do
    libraries=$(ldd "$program") || { echo "qt_free_check: cannot list the libraries of $program"; exit 2; }
    while IFS= read -r line; do
        echo "qt_free_check: $program loads $line"
        found=1
    done < <(grep -oE 'libQt[^ ]*' <<<"$libraries")
done
exit $found
