#!/usr/bin/env bash
# Every output file and folder is made through the output door
# (common/output_file.*, common/output_folder.*, common/stale_temporaries.*),
# which checks links part by part, keeps the files no output may replace
# and writes whole or not at all. Anywhere else in the program a call that
# makes, replaces or links a file or folder is a second door: this prints
# each such call and fails if there is one.
set -u
root=${1:?usage: output_door_check.sh SOURCE_DIR}
cd "$root" || exit 2

# The door itself, and the one scratch file that is no output: the page
# the window builds before its save dialog, which never has a name and is
# put in place through the door (common/cache_file.h).
allowed=(
    common/output_file.h
    common/output_file.cpp
    common/output_folder.cpp
    common/stale_temporaries.cpp
    common/cache_file.cpp
)

# Calls that create, replace or link files and folders, by the system, the
# C and C++ libraries, SQLite and Qt.
makers='O_CREAT|O_TMPFILE|\bcreat\(|\bmkdir|\bmkdirat|create_director|create_symlink|create_hard_link|copy_file'
makers+='|\bofstream|\bfopen\(|\bfreopen\(|mkstemp|mkostemp|\btmpfile\(|\brename\(|renameat|\blink\(|\blinkat\('
makers+='|\bsymlink|\btruncate\(|sqlite3_open\(|sqlite3_open16|SQLITE_OPEN_CREATE|QSaveFile|QTemporaryFile'
makers+='|QIODevice::(WriteOnly|ReadWrite|Append)|\bmkpath|QSettings'

broken=0
while IFS= read -r hit; do
    file=${hit%%:*}
    for ok in "${allowed[@]}"; do [ "$file" = "$ok" ] && continue 2; done
    # Comments describe; only code makes files.
    code=${hit#*:*:}
    case "$code" in [[:space:]]*//*|//*) continue ;; esac
    echo "output door: $hit (files and folders are made through common/output_file.h or common/output_folder.h)"
    broken=1
done < <(find common engine page export cli ui app mdb_reader -name '*.h' -o -name '*.cpp' 2>/dev/null |
         xargs grep -nE "$makers" /dev/null)
exit $broken
