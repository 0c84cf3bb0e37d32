#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Kesmor needs for one purpose:
#   run      building the game and running it (make run)
#   test     that, and the test tools (make test and the sanitizer, fuzz and
#            benchmark passes, tools/compare-scenes.sh's GL call traces)
#   package  building the Debian package and checking it (make package,
#            tools/check-package.sh)
#   all      everything (the default; CI)
# What building needs is read from debian/control's Build-Depends, so that
# list is kept in one place. Quiet when everything is already there; uses sudo
# when not run as root. --list prints the packages instead of installing them.
# Usage: tools/install-deps.sh [--list] [run|test|package|all]
set -eu
cd "$(dirname "$0")/.."

LIST=""
if [ "${1:-}" = "--list" ]; then LIST=yes; shift; fi
PURPOSE=${1:-all}

# Build-Depends of debian/control, one package a line: the first of each set
# of alternatives, without versions, architectures or build profiles.
# debhelper-compat is a virtual package that debhelper provides.
build_depends() {
    awk '
        /^$/ { exit }                                  # the source paragraph only
        /^[^ \t]/ { inField = ($0 ~ /^Build-Depends:/); sub(/^Build-Depends:/, "") }
        inField { value = value " " $0 }
        END {
            n = split(value, items, ",")
            for (i = 1; i <= n; i++) {
                item = items[i]
                sub(/\|.*/, "", item)
                gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", item)
                gsub(/[ \t]/, "", item)
                if (item == "debhelper-compat") item = "debhelper"
                if (item != "") print item
            }
        }' debian/control
}

# Building outside the package needs a compiler and no debhelper.
BUILD="build-essential $(build_depends | grep -vx debhelper)"
# Running from the build tree: Mesa's GL drivers, the SoundFont for the music,
# a font for the labels, Qt's Wayland platform.
RUN="libgl1-mesa-dri libegl-mesa0 libglx-mesa0 timgm6mb-soundfont fonts-dejavu-core qt6-wayland"
TEST="
clang libclang-rt-14-dev clang-format cflow
libgtest-dev libgmock-dev libbenchmark-dev
libtiff-tools apitrace
xvfb xauth xdotool xclip imagemagick python3 python3-pil python3-xlib
desktop-file-utils appstream appstream-util librsvg2-bin
weston openbox
at-spi2-core dbus-daemon dbus-bin python3-gi gir1.2-atspi-2.0
"
# debian/tests and the desktop entry's launch use xvfb-run, xdotool, gio and
# the e2e scripts' Python.
PACKAGE="
build-essential $(build_depends)
dpkg-dev lintian autopkgtest diffoscope-minimal
appstream appstream-util desktop-file-utils libglib2.0-bin
xvfb xauth xdotool imagemagick python3 python3-pil python3-xlib
"

case $PURPOSE in
    run) PACKAGES="$BUILD $RUN" ;;
    test) PACKAGES="$BUILD $RUN $TEST" ;;
    package) PACKAGES="$PACKAGE" ;;
    all) PACKAGES="$BUILD $RUN $TEST $PACKAGE" ;;
    *) echo "usage: $0 [--list] [run|test|package|all]" >&2; exit 2 ;;
esac
# shellcheck disable=SC2086
PACKAGES=$(printf '%s\n' $PACKAGES | sort -u)
if [ -n "$LIST" ]; then
    printf '%s\n' "$PACKAGES"
    exit 0
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing >/dev/null
