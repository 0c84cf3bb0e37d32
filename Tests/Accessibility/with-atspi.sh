#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private session bus of its own with the accessibility
# bus and its registry, as a desktop with a screen reader has them.
# Usage: with-atspi.sh COMMAND [ARGUMENTS...]
set -eu
if [ -z "${KESMOR_ATSPI_INSIDE:-}" ]; then
    KESMOR_ATSPI_INSIDE=1 exec dbus-run-session -- "$0" "$@"
fi
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "with-atspi.sh: $launcher is missing (at-spi2-core)" >&2; exit 1; }
"$launcher" --launch-immediately &
launcher_pid=$!
trap 'kill "$launcher_pid" 2>/dev/null || true' EXIT
# Wait for the launcher to own its name on the session bus.
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
        echo "with-atspi.sh: the accessibility bus did not start" >&2
        exit 1
    fi
    sleep 0.1
done
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
"$@" || status=$?
exit "$status"
