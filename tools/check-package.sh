#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a distribution and a user meet it:
#  - the build dependencies in debian/control are all there (dpkg-checkbuilddeps);
#  - make package builds the source and binary packages into build-pkg/, and a
#    second build in another folder, another time zone and umask gives
#    byte-identical .debs (diffoscope shows any difference);
#  - lintian at pedantic level on the .dsc, .changes and .deb reports nothing
#    that an override beside it does not explain;
#  - the installed tree's AppStream metadata and desktop entry validate;
#  - autopkgtest runs debian/tests on this machine (the null server): the
#    installed game's version, a maze drawn under a virtual display, and the
#    desktop entry started as a launcher does;
#  - the package is removed again.
# Usage: tools/check-package.sh   (as root, or through sudo; CI runs it as root)
set -eu
cd "$(dirname "$0")/.."
ID=io.github.kesmor.kesmor
OUT=build-pkg
AGAIN=build-pkg-again
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
fail() { echo "check-package: $*" >&2; exit 1; }

tools/install-deps.sh package
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "== build dependencies"
dpkg-checkbuilddeps && echo "dpkg-checkbuilddeps: all there"

echo "== build"
make package
VERSION=$(dpkg-parsechangelog -SVersion)
ARCH=$(dpkg --print-architecture)
DEB="$OUT/kesmor_${VERSION}_$ARCH.deb"
DSC="$OUT/kesmor_$VERSION.dsc"
CHANGES="$OUT/kesmor_${VERSION}_$ARCH.changes"
for f in "$DEB" "$DSC" "$CHANGES"; do [ -f "$f" ] || fail "make package made no $f"; done
# The package is built with Debian's flags (hardening=+all): the compiler must
# have nothing to say about them either.
! grep ': warning: ' "$OUT/build.log" || fail "the package build has compiler warnings"
dpkg-deb --info "$DEB" | sed -n '/Package:/,$p'
dpkg-deb -x "$DEB" "$WORK/root"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "the package is not debian/changelog's version $VERSION"
zcat "$WORK/root/usr/share/doc/kesmor/changelog.gz" | cmp -s - debian/changelog \
    || fail "the installed changelog is not debian/changelog"

echo "== reproducible: a second build elsewhere, later, in another time zone and umask"
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 tools/build-package.sh "$AGAIN")
for f in "$OUT"/*.deb; do
    diffoscope --text - "$f" "$AGAIN/${f##*/}" || fail "${f##*/} differs between two builds"
    echo "${f##*/}: identical"
done
rm -rf "$AGAIN"

echo "== lintian"
# Each override must say why, in a comment above it.
for f in debian/source/lintian-overrides debian/*.lintian-overrides; do
    awk -v file="$f" '/^#/ { reason = 1; next } /^$/ { reason = 0; next }
        !reason { print file ": no reason written above: " $0; bad = 1 } END { exit bad }' "$f" \
        || fail "an override without its reason"
done
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$DSC" "$CHANGES" "$DEB"
# Shown apart: with --show-overrides lintian counts the overridden tags as failures.
lintian --pedantic --display-info --show-overrides "$DSC" "$CHANGES" "$DEB" | grep '^O:' | sed 's/ \[.*//' | sort | uniq -c || true
echo "lintian: nothing left but the overrides above"

echo "== AppStream and desktop entry"
# No network: the screenshot's address is that of the published repository.
appstreamcli validate --pedantic --explain --no-net "$WORK/root/usr/share/metainfo/$ID.metainfo.xml"
sh Tests/Desktop/validate-strict.sh "$WORK/root/usr/share/metainfo/$ID.metainfo.xml"
# The installed tree as a software centre reads it: metainfo, desktop entry and icon together.
appstreamcli validate-tree --pedantic --explain --no-net "$WORK/root"
desktop-file-validate "$WORK/root/usr/share/applications/$ID.desktop"
echo "desktop-file-validate: passed"

echo "== autopkgtest"
STATUS=0
autopkgtest "$DEB" "$DSC" -- null || STATUS=$?
[ "$STATUS" -eq 0 ] || fail "autopkgtest failed with status $STATUS"

echo "== remove"
$SUDO apt-get remove -y -q kesmor
[ ! -e /usr/games/kesmor ] || fail "/usr/games/kesmor is still there after removal"
echo "check-package: passed"
