#!/usr/bin/env bash
# The bash completion as a user meets it, through bash-completion itself:
# the tables of an Access database after --table=, table files whatever the
# case of their extension, and the same for veltrano.
#   completion.sh COMPLETION_FILE TOOL NWIND_MDB
set -o pipefail
completion=$(realpath "$1")
tool=$(realpath "$2")
nwind=$(realpath -m "$3")
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
    echo "completion: $framework is missing (package bash-completion); not checked" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$tool" "$bin/veltrano-publish"
PATH=$bin:$PATH

status=0
# Completes the command line $1 (its end the cursor) with `complete`'s
# function for its first word; COMPREPLY, sorted, one a line.
complete_line() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    local function
    function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
    local what=$1 got=$2 wanted=$3
    [ "$got" = "$wanted" ] || { echo "completion: $what: got [$got], wanted [$wanted]" >&2; status=1; }
}

cd "$bin" || exit 1
mkdir tables
touch tables/A.DBF tables/b.Dbf tables/c.db tables/notes.doc tables/page.HTML
expect "table files in any case" "$(complete_line "veltrano-publish tables/")" \
    "$(printf '%s\n' tables/A.DBF tables/b.Dbf tables/c.db tables/page.HTML)"
expect "the window's table files" "$(complete_line "veltrano tables/")" \
    "$(printf '%s\n' tables/A.DBF tables/b.Dbf tables/c.db)"
expect "the window's options" "$(complete_line "veltrano --v")" "--version"

if [ -f "$nwind" ]; then
    cp "$nwind" NWIND.MDB
    expect "the tables of a database" "$(complete_line "veltrano-publish NWIND.MDB --table=S")" \
        "$(printf '%s\n' Shippers Suppliers)"
    expect "a name with a blank" "$(complete_line "veltrano-publish NWIND.MDB --table Ord")" \
        "$(printf '%s\n' 'Order\ Details' Orders)"
    expect "no database, no tables" "$(complete_line "veltrano-publish tables/c.db --table=")" ""
else
    echo "completion: $nwind is missing; the tables of a database are not completed" >&2
    [ "${CI:-}" = true ] && status=1
fi
exit $status
