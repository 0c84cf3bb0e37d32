#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The man page is dated by the release, debian/changelog's last entry, not by
# the day it was built (so two builds give the same page), and the release
# is the same in the changelog, the program and the metainfo.
# Usage: check-release-dates.sh SOURCE_DIR MAN_PAGE_GZ VERSION
set -eu
SOURCE=$1; PAGE=$2; VERSION=$3
fail() { echo "release-dates: $*" >&2; exit 1; }
TRAILER=$(sed -n 's/^ -- .*>  //p' "$SOURCE/debian/changelog" | head -n 1)
EXPECTED=$(LC_ALL=C date -u -d "$TRAILER" '+%B %Y')
DAY=$(date -u -d "$TRAILER" +%Y-%m-%d)
TH=$(zcat "$PAGE" | grep '^\.TH')
echo "$TH"
case $TH in *"\"$EXPECTED\""*) ;; *) fail "the man page is not dated $EXPECTED" ;; esac
CHANGELOG_VERSION=$(sed -n '1s/^kesmor (\([^)]*\)).*/\1/p' "$SOURCE/debian/changelog")
[ "${CHANGELOG_VERSION%%[-+~]*}" = "$VERSION" ] || fail "debian/changelog is at $CHANGELOG_VERSION, the program at $VERSION"
grep -q "<release version=\"$VERSION\" date=\"$DAY\">" "$SOURCE/Desktop/io.github.kesmor.kesmor.metainfo.xml" \
    || fail "the metainfo's newest release is not $VERSION of $DAY"
echo "release $VERSION of $DAY"
