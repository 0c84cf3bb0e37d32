#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# appstream-util's strict check of a metainfo file, which some software
# centres still use. Debian 12's appstream-glib (0.8.2) predates the
# <recommends> and <supports> relations and calls them unknown tags; AppStream's
# own validator (appstreamcli) checks those, so they are left out here and
# everything else is held to appstream-util's rules.
# Usage: validate-strict.sh METAINFO
set -eu
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
COPY="$WORK/$(basename "$1")"
sed '/<recommends>/,/<\/recommends>/d; /<supports>/,/<\/supports>/d' "$1" >"$COPY"
grep -q '<requires>' "$COPY" || { echo "validate-strict: $1 lost its <requires>" >&2; exit 1; }
appstream-util validate-strict --nonet "$COPY"
