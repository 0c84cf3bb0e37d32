#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as a distribution does, into OUT (build-pkg):
# the source package (kesmor_VERSION.dsc and .tar.xz) from the files git
# tracks, or from the whole tree outside a git checkout, then the binary
# package (kesmor_VERSION_ARCH.deb, its .changes and .buildinfo) by
# dpkg-buildpackage in that source package's unpacked tree, so that nothing
# is built in the working tree and the source package is known complete.
# Usage: tools/build-package.sh [OUT]
set -eu
cd "$(dirname "$0")/.."
OUT=${1:-build-pkg}
VERSION=$(dpkg-parsechangelog -SVersion)
SOURCE=$(dpkg-parsechangelog -SSource)
TREE="$OUT/$SOURCE-$VERSION"
JOBS=$(nproc 2>/dev/null || echo 2)
fail() { echo "build-package: $*" >&2; exit 1; }

rm -rf "$OUT"
mkdir -p "$TREE"
if git rev-parse --show-toplevel >/dev/null 2>&1; then
    # Tracked and new files as they are in the working tree, not the ignored ones.
    git ls-files -z --cached --others --exclude-standard \
        | xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh \
        | tar --null --no-recursion -T - -cf - | tar -xf - -C "$TREE"
else
    tar --exclude='./build*' --exclude='./obj-*' --exclude='./debian/.debhelper' -cf - . | tar -xf - -C "$TREE"
fi

echo "Building the source package $SOURCE $VERSION in $OUT"
(cd "$OUT" && dpkg-source -b "$SOURCE-$VERSION" >source.log 2>&1) || { cat "$OUT/source.log" >&2; fail "dpkg-source failed"; }

echo "Building the binary package (log: $OUT/build.log)"
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$JOBS}"
STATUS=0
(cd "$TREE" && dpkg-buildpackage -us -uc -b) >"$OUT/build.log" 2>&1 || STATUS=$?
if [ "$STATUS" -ne 0 ]; then
    tail -n 40 "$OUT/build.log" >&2
    fail "dpkg-buildpackage failed with status $STATUS"
fi
ls "$OUT"/*.dsc "$OUT"/*.deb "$OUT"/*.changes
