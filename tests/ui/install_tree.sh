#!/usr/bin/env bash
# Installs the build into a fresh folder and checks that every file the
# desktop needs is in its place and that the installed tool runs.
#   install_tree.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

status=0
for file in \
    bin/veltrano \
    bin/veltrano-publish \
    libexec/veltrano/veltrano-mdb-reader \
    share/applications/org.example.Veltrano.desktop \
    share/metainfo/org.example.Veltrano.metainfo.xml \
    share/icons/hicolor/16x16/apps/org.example.Veltrano.png \
    share/icons/hicolor/32x32/apps/org.example.Veltrano.png; do
    if [ ! -f "$prefix/$file" ]; then
        echo "install: missing $file" >&2
        status=1
    fi
done
[ -x "$prefix/bin/veltrano" ] || { echo "install: veltrano is not executable" >&2; status=1; }
"$prefix/bin/veltrano-publish" --version >/dev/null || { echo "install: veltrano-publish does not run" >&2; status=1; }
# The installed tool finds its Access database reader in libexec.
database="$(dirname "$0")/../../../shared/tables/real/mdb/MyDB.mdb"
if [ -f "$database" ]; then
    "$prefix/bin/veltrano-publish" --table Status "$database" "$prefix/status.html" ||
        { echo "install: veltrano-publish does not read an Access database" >&2; status=1; }
else
    echo "install: $database not found; the Access database reader is not tried" >&2
fi
# The desktop entry starts the installed program by name and shows its icon.
grep -qx 'Exec=veltrano' "$prefix/share/applications/org.example.Veltrano.desktop" || status=1
grep -qx 'Icon=org.example.Veltrano' "$prefix/share/applications/org.example.Veltrano.desktop" || status=1
[ $status -eq 0 ] && echo "install: all files in place"
exit $status
