#!/usr/bin/env bash
# Installs the build into a fresh folder and checks that every file the
# desktop needs is in its place, that the installed tool runs, and that a
# desktop reading that folder offers the program for the table types and
# tells a Paradox table from other .db files by its content.
#   install_tree.sh CMAKE BUILD_DIR PARADOX_TABLE
set -euo pipefail
cmake=$1
build=$2
paradox=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() { echo "install: $*" >&2; status=1; }
icons=share/icons/hicolor
for file in \
    bin/veltrano \
    bin/veltrano-publish \
    libexec/veltrano/veltrano-mdb-reader \
    share/applications/org.example.veltrano.desktop \
    share/metainfo/org.example.veltrano.metainfo.xml \
    share/mime/packages/org.example.veltrano.xml \
    $icons/scalable/apps/org.example.veltrano.svg \
    share/bash-completion/completions/veltrano-publish \
    share/bash-completion/completions/veltrano \
    share/man/man1/veltrano.1.gz \
    share/man/man1/veltrano-publish.1.gz \
    share/doc/veltrano/copyright \
    share/doc/veltrano/changelog.gz; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
for size in 16 24 32 48 64 128 256; do
    png=$prefix/$icons/${size}x${size}/apps/org.example.veltrano.png
    # A PNG's width and height are the big-endian words at 16 and 20.
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" 2>/dev/null | tr -s ' ')" = " $size $size" ] ||
        fail "$png is not a $size x $size picture"
done
[ -x "$prefix/bin/veltrano" ] || fail "veltrano is not executable"
"$prefix/bin/veltrano-publish" --version >/dev/null || fail "veltrano-publish does not run"
# The installed tool finds its Access database reader in libexec.
database="$(dirname "$0")/../../../shared/tables/real/mdb/MyDB.mdb"
if [ -f "$database" ]; then
    "$prefix/bin/veltrano-publish" --table Status "$database" "$prefix/status.html" ||
        fail "veltrano-publish does not read an Access database"
else
    echo "install: $database not found; the Access database reader is not tried" >&2
fi
# The desktop entry starts the installed program by name, with the file a
# file manager hands it, and shows its icon.
desktop=$prefix/share/applications/org.example.veltrano.desktop
grep -qx 'Exec=veltrano %f' "$desktop" || fail "the desktop entry does not start 'veltrano %f'"
grep -qx 'Icon=org.example.veltrano' "$desktop" || fail "the desktop entry names another icon"

# A desktop whose only data folder is the install, with no choices of the
# user's own: the program is the default for each table type.
export XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$prefix/user XDG_CONFIG_HOME=$prefix/user XDG_CONFIG_DIRS=$prefix/user
update-desktop-database "$prefix/share/applications"
update-mime-database "$prefix/share/mime"
for type in application/x-paradox-table application/x-dbf application/vnd.ms-access application/x-datapacket+xml \
    application/x-ado-rowset+xml; do
    default=$(xdg-mime query default "$type")
    [ "$default" = org.example.veltrano.desktop ] || fail "xdg-mime names '$default' for $type"
done
content_type() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
# XML tables and the newer Access databases by their content, under any name.
printf '<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA/></DATAPACKET>' >"$prefix/packet.dat"
printf '<xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" xmlns:rs="urn:schemas-microsoft-com:rowset">\n</xml>' \
    >"$prefix/rowset.dat"
printf '\0\1\0\0Standard ACE DB\0\2\0\0\0' >"$prefix/database.dat"
printf '<?xml version="1.0"?>\n<html><body>DATAPACKET</body></html>\n' >"$prefix/page.xml"
for pair in packet.dat=application/x-datapacket+xml rowset.dat=application/x-ado-rowset+xml \
    database.dat=application/vnd.ms-access; do
    [ "$(content_type "$prefix/${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is not taken for ${pair#*=}"
done
case $(content_type "$prefix/page.xml") in
application/x-datapacket+xml | application/x-ado-rowset+xml) fail "an XML file that is no table is taken for one" ;;
esac
# The content rule: a real Paradox table is one, whatever its name; a .db
# file of zeros or of text is not. The real table lives beside the project.
if [ ! -f "$paradox" ]; then
    [ "${CI:-}" = true ] && fail "the real table $paradox is missing"
    echo "install: the real table $paradox is missing; the content rule is not checked"
    exit $status
fi
cp "$paradox" "$prefix/table.dat"
head -c 4096 /dev/zero >"$prefix/zeros.db"
echo "not a table" >"$prefix/text.db"
[ "$(content_type "$paradox")" = application/x-paradox-table ] || fail "$paradox is not taken for a Paradox table"
[ "$(content_type "$prefix/table.dat")" = application/x-paradox-table ] ||
    fail "a Paradox table named .dat is not taken for one"
for other in zeros.db text.db; do
    [ "$(content_type "$prefix/$other")" != application/x-paradox-table ] || fail "$other is taken for a Paradox table"
done
[ $status -eq 0 ] && echo "install: all files in place; the desktop offers the program for tables"
exit $status
