#!/usr/bin/env bash
# The folders are layers that only look down: the engine (drivers included)
# knows nothing of pages, exports, windows or the tool, pages and exports
# nothing of each other nor of windows, the Access reader program
# (mdb_reader/) of nothing above the engine and nothing below it of the
# reader (it runs apart),
# and nothing below ui/ and app/ includes a widget header. The tests mirror
# the sources: each test lives in the folder of tests/ named after the
# folder it tests, so every folder of tests/ but its shared helpers
# (tests/support/) names a source folder, and no test lies loose at the top.
# Prints every include or test folder that breaks a rule and fails if there
# is one.
set -u
root=${1:?usage: layering_check.sh SOURCE_DIR [QTWIDGETS_INCLUDE_DIR]}
widgets_dir=${2:-}
cd "$root" || exit 2

# folder|folders its files may not include
rules=(
    "common|engine page export ui app cli mdb_reader"
    "engine|page export ui app cli mdb_reader"
    "page|export ui app cli mdb_reader"
    "export|page ui app cli mdb_reader"
    "cli|ui app mdb_reader"
    "mdb_reader|page export ui app cli"
)

broken=0
complain() {
    echo "layering: $1"
    broken=1
}
sources() { find "$1" -name '*.h' -o -name '*.cpp'; }

for rule in "${rules[@]}"; do
    folder=${rule%%|*}
    for above in ${rule#*|}; do
        while IFS= read -r hit; do
            complain "$hit ($folder/ may not include $above/)"
        done < <(sources "$folder" | xargs grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$above/" /dev/null)
    done
    # A widget header is one the QtWidgets module ships.
    [ -n "$widgets_dir" ] || continue
    while IFS=: read -r file line header; do
        name=${header#QtWidgets/}
        [ -e "$widgets_dir/$name" ] && complain "$file:$line <$header> ($folder/ may not include widget headers)"
    done < <(sources "$folder" | xargs grep -noE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<[A-Za-z/]+>" /dev/null |
             sed -E 's/#[[:space:]]*include[[:space:]]*<([^>]*)>/\1/; s/:[[:space:]]*/:/2')
done

while IFS= read -r folder; do
    rel=${folder#tests/}
    [ -d "$rel" ] || complain "$folder/ mirrors no source folder (there is no $rel/)"
done < <(find tests -mindepth 1 -type d ! -path 'tests/support' ! -path 'tests/support/*' ! -name __pycache__ | sort)
while IFS= read -r loose; do
    complain "$loose lies at the top of tests/, not in the folder of what it tests"
done < <(find tests -maxdepth 1 -type f -name '*_test.cpp' | sort)
exit $broken
