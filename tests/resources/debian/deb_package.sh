#!/usr/bin/env bash
# Makes the Debian packages of the build and checks them as Debian would:
# lintian finds no error and no warning in either, every program in them
# has Debian's hardening (hardening-check), the desktop entry and the
# AppStream metainfo pass their validators, and the command-line package
# needs no Qt: it depends on none, and its tool runs from the package's
# files alone, with its Access reader.
#   deb_package.sh BUILD_DIR
# The package is only worth checking from a build made with the
# distribution's flags (the test command makes one); another build skips,
# except in CI, which must run every test.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../../.." && pwd)
skip=77
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build/CMakeCache.txt")
if [[ "$flags" != *_FORTIFY_SOURCE* ]]; then
    echo "package: this build was configured without the distribution's flags (CXXFLAGS and LDFLAGS from dpkg-buildflags, as scripts/test sets them); the package is not checked"
    [ "${CI:-}" = true ] && exit 1
    exit $skip
fi
for tool in cpack lintian hardening-check desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "package: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/veltrano_*.deb)
cli_deb=$(echo "$work"/veltrano-cli_*.deb)
for package in "$deb" "$cli_deb"; do
    [ -f "$package" ] || { echo "package: cpack made no $package"; cat "$work/cpack.log"; exit 1; }
done

status=0
fail() { echo "package: $*" >&2; status=1; }
# lintian unpacks the package under TMPDIR: ours goes with the rest.
TMPDIR=$work lintian --fail-on error,warning --display-level ">=warning" "$deb" "$cli_deb" || status=1
dpkg-deb -x "$deb" "$work/tree"
dpkg-deb -x "$cli_deb" "$work/cli"
for program in "$work/tree/usr/bin/veltrano" "$work/cli/usr/bin/veltrano-publish" \
    "$work/cli/usr/libexec/veltrano/veltrano-mdb-reader"; do
    # Debian 12's flags have no control-flow protection (-fcf-protection) for
    # hardening-check to find; every other check must pass.
    hardening-check --quiet --nocfprotection "$program" || fail "$(basename "$program") lacks some of Debian's hardening"
done
desktop-file-validate "$work/tree/usr/share/applications/org.example.veltrano.desktop" || status=1
appstreamcli validate --pedantic --no-net "$work/tree/usr/share/metainfo/org.example.veltrano.metainfo.xml" || status=1

# The window's package brings the tool's; the tool's brings no Qt.
dpkg-deb -f "$deb" Depends | grep -q 'veltrano-cli (= ' || fail "veltrano does not depend on veltrano-cli"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
# The libraries loaded on first use are depended on by the names the tool asks for.
for wanted in $(sed -n 's/.*kPackage\[\] = "\([^"]*\)".*/\1/p' "$root"/export/*_door.cpp); do
    [[ $cli_depends == *"$wanted"* ]] || fail "veltrano-cli does not depend on $wanted, which the tool loads on first use"
done
[[ ${cli_depends,,} != *qt* ]] || fail "veltrano-cli depends on Qt: $cli_depends"
if ldd "$work/cli/usr/bin/veltrano-publish" "$work/cli/usr/libexec/veltrano/veltrano-mdb-reader" | grep -qi qt; then
    fail "the programs of veltrano-cli load Qt"
fi
# Run from the package's files alone, as on a server: a table, and an Access
# database through the reader beside the tool.
sample=$root/resources/sample/goods.dbf
"$work/cli/usr/bin/veltrano-publish" "$sample" "$work/goods.html" || fail "the packaged tool does not publish a table"
database="$root/../shared/tables/real/mdb/MyDB.mdb"
if [ -f "$database" ]; then
    "$work/cli/usr/bin/veltrano-publish" --table Status "$database" "$work/status.html" ||
        fail "the packaged tool does not read an Access database"
fi
[ $status -eq 0 ] &&
    echo "package: $(basename "$deb") and $(basename "$cli_deb") pass lintian, hardening-check and the validators"
exit $status
