#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user meets it: builds it (make package), checks it
# with lintian and the AppStream and desktop-entry validators, installs it
# with apt-get (pulling in its dependencies), starts the installed game from
# its desktop entry's Exec line under a virtual display, waits for its window,
# closes it, expects exit status 0, and removes the package again.
# Usage: tools/check-package.sh   (as root, or through sudo; CI runs it as root)
set -eu
cd "$(dirname "$0")/.."
ID=io.github.kesmor.Kesmor
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
fail() { echo "check-package: $*" >&2; exit 1; }

# Started by xvfb-run below: the installed game from its desktop entry.
if [ "${1:-}" = "--start-installed" ]; then
    WORK=$2
    # The entry's command, without field codes (it takes no files).
    EXEC=$(sed -n 's/^Exec=//p' "/usr/share/applications/$ID.desktop" | sed 's/ *%[a-zA-Z]//g')
    [ -n "$EXEC" ] || fail "the desktop entry has no Exec line"
    echo "starting: $EXEC"
    # A desktop session's PATH holds /usr/games (Debian's login.defs and
    # profile); root's does not.
    # shellcheck disable=SC2086
    env -u KESMOR_RESOURCE_DIR PATH="/usr/local/games:/usr/games:$PATH" XDG_RUNTIME_DIR="$WORK/runtime" \
        XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=dummy LANGUAGE=en LANG=C.UTF-8 \
        $EXEC >"$WORK/log" 2>&1 &
    PID=$!
    WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kesmor$' | head -n 1) || true
    if [ -z "$WINDOW" ]; then
        kill "$PID" 2>/dev/null || true
        cat "$WORK/log" >&2
        fail "no game window appeared"
    fi
    echo "window $WINDOW of $(readlink "/proc/$PID/exe")"
    [ "$(readlink "/proc/$PID/exe")" = /usr/games/kesmor ] || fail "not the installed program"
    sleep 1
    # A close request may be dropped under load, as a player's click may: once more then.
    /usr/bin/python3 Tests/e2e/close-window.py "$WINDOW"
    for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$PID" 2>/dev/null && /usr/bin/python3 Tests/e2e/close-window.py "$WINDOW"
    for _ in $(seq 200); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$PID" 2>/dev/null; then
        kill "$PID"
        cat "$WORK/log" >&2
        fail "the game did not end within 30 s of its window closing"
    fi
    STATUS=0
    wait "$PID" || STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$WORK/log" >&2; fail "exit status $STATUS"; }
    echo "closed, exit status 0"
    exit 0
fi

TOOLS="lintian appstream appstream-util desktop-file-utils dpkg-dev xvfb xauth xdotool python3-xlib"
missing=""
for p in $TOOLS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    $SUDO apt-get update -q >/dev/null
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -m 700 "$WORK/runtime"

rm -f build-pkg/kesmor_*.deb
make package
set -- build-pkg/kesmor_*.deb
{ [ $# -eq 1 ] && [ -f "$1" ]; } || fail "expected one package in build-pkg, found: $*"
DEB=$1
dpkg-deb --info "$DEB" | sed -n '/Package:/,$p'

echo "== the changelog's version is the package's"
dpkg-deb -x "$DEB" "$WORK/root"
CHANGELOG_VERSION=$(zcat "$WORK/root/usr/share/doc/kesmor/changelog.Debian.gz" | sed -n '1s/^kesmor (\(.*\)).*/\1/p')
[ "$CHANGELOG_VERSION" = "$(dpkg-deb -f "$DEB" Version)" ] \
    || fail "changelog.Debian says $CHANGELOG_VERSION, the package $(dpkg-deb -f "$DEB" Version)"
echo "$CHANGELOG_VERSION"

echo "== lintian"
lintian --display-info --fail-on error,warning "$DEB"
# Shown apart: with --show-overrides lintian counts the overridden tags as failures.
lintian --show-overrides "$DEB" | grep '^O:' || true
echo "lintian: no errors or warnings"

echo "== AppStream and desktop entry"
# No network: the screenshot's address is that of the published repository.
appstreamcli validate --pedantic --explain --no-net "$WORK/root/usr/share/metainfo/$ID.metainfo.xml"
appstream-util validate-strict --nonet "$WORK/root/usr/share/metainfo/$ID.metainfo.xml"
# The installed tree as a software centre reads it: metainfo, desktop entry and icon together.
appstreamcli validate-tree --pedantic --explain --no-net "$WORK/root"
desktop-file-validate "$WORK/root/usr/share/applications/$ID.desktop"
echo "desktop-file-validate: passed"

echo "== install"
# Fresh package lists, so that the dependencies and recommendations resolve.
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --reinstall "./$DEB"
[ -x /usr/games/kesmor ] || fail "/usr/games/kesmor is not installed"
[ -f /usr/share/games/kesmor/Languages/Kesmor-en.txt ] || fail "the resources are not installed"

echo "== start from the desktop entry"
STATUS=0
xvfb-run -a -s "-screen 0 1600x900x24 -nolisten tcp" "$0" --start-installed "$WORK" || STATUS=$?

echo "== remove"
$SUDO apt-get remove -y -q kesmor
[ ! -e /usr/games/kesmor ] || fail "/usr/games/kesmor is still there after removal"
[ "$STATUS" -eq 0 ] || fail "the installed game did not start and close cleanly"
echo "check-package: passed"
