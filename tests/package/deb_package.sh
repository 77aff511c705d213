#!/usr/bin/env bash
# Makes the Debian package of the build and checks it as Debian would:
# lintian finds no error and no warning, the desktop entry and the AppStream
# metainfo inside pass their validators.
#   deb_package.sh BUILD_DIR
# The package is only worth checking from a build made with the
# distribution's flags (the test command makes one); another build skips,
# except in CI, which must run every test.
set -euo pipefail
build=$1
skip=77
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build/CMakeCache.txt")
if [[ "$flags" != *_FORTIFY_SOURCE* ]]; then
    echo "package: this build was configured without the distribution's flags (CXXFLAGS and LDFLAGS from dpkg-buildflags, as scripts/test sets them); the package is not checked"
    [ "${CI:-}" = true ] && exit 1
    exit $skip
fi
for tool in cpack lintian desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "package: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/veltrano_*.deb)
[ -f "$deb" ] || { echo "package: cpack made no package"; cat "$work/cpack.log"; exit 1; }

status=0
# lintian unpacks the package under TMPDIR: ours goes with the rest.
TMPDIR=$work lintian --fail-on error,warning --display-level ">=warning" "$deb" || status=1
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work/tree/usr/share/applications/org.example.veltrano.desktop" || status=1
appstreamcli validate --pedantic --no-net "$work/tree/usr/share/metainfo/org.example.veltrano.metainfo.xml" || status=1
[ $status -eq 0 ] && echo "package: $(basename "$deb") passes lintian and the desktop and AppStream validators"
exit $status
