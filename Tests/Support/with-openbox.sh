#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X display of its own (one 1920 × 1080 screen) under a
# real window manager, openbox with its default settings, which decorates
# top-level windows and publishes their frames (_NET_FRAME_EXTENTS) and the
# work area. The command waits for the manager itself (it owns
# _NET_SUPPORTING_WM_CHECK once it has started).
# Usage: with-openbox.sh <command> [arguments...]
set -u
if [ "${KESMOR_WITH_OPENBOX:-}" != inside ]; then
    KESMOR_WITH_OPENBOX=inside exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi
unset KESMOR_WITH_OPENBOX
# No user's openbox settings: an empty settings folder of its own.
OPENBOX_CONFIG=$(mktemp -d)
XDG_CONFIG_HOME="$OPENBOX_CONFIG" openbox --sm-disable >"$OPENBOX_CONFIG/openbox.log" 2>&1 &
OPENBOX=$!
trap 'kill "$OPENBOX" 2>/dev/null; wait "$OPENBOX" 2>/dev/null; rm -rf "$OPENBOX_CONFIG"' EXIT
"$@"
STATUS=$?
if ! kill -0 "$OPENBOX" 2>/dev/null; then
    echo "with-openbox: the window manager is not running" >&2
    cat "$OPENBOX_CONFIG/openbox.log" >&2
fi
exit $STATUS
