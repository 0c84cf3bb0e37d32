#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Kesmor need.
# Quiet when everything is already there; uses sudo when not run as root.
set -eu

PACKAGES="
build-essential cmake pkg-config clang libclang-rt-14-dev clang-format
libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev libqt6opengl6-dev libgl-dev libegl-dev libepoxy-dev
libgl1-mesa-dri libegl-mesa0 libglx-mesa0
libfluidsynth-dev timgm6mb-soundfont libsdl2-dev libsndfile1-dev
libtiff-dev libtiff-tools
xvfb xauth xdotool xclip imagemagick python3 python3-pil
desktop-file-utils appstream appstream-util librsvg2-bin python3-xlib
dpkg-dev help2man
weston qt6-wayland
fonts-dejavu-core
"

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
