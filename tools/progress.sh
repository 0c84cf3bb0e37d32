#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a build command and shows its progress as one line ("LABEL: 42 %")
# in place of the build tool's line per step. Warnings, errors and anything
# else the build says pass through. The exit status is the command's.
# Usage: tools/progress.sh LABEL command [arguments...]
set -euo pipefail
LABEL=$1
shift
if [ -t 1 ]; then TTY=yes; else TTY=""; fi
LAST=""
TENTH=-1
show() {
    [ "$1" = "$LAST" ] && return
    LAST=$1
    # On a terminal the line is redrawn; in a log a line for each new tenth.
    if [ -n "$TTY" ]; then
        printf '\r%s: %3s %%' "$LABEL" "$1"
    elif [ $(($1 / 10)) -gt "$TENTH" ]; then
        TENTH=$(($1 / 10))
        printf '%s: %s %%\n' "$LABEL" "$1"
    fi
}
set +e
"$@" 2>&1 | {
    while IFS= read -r theLine; do
        case $theLine in
            # make: "[ 42%] Building CXX object ..."; ninja: "[12/60] Building ..."
            \[*%\]*)
                thePercent=${theLine#[}; thePercent=${thePercent%%%*}; show "${thePercent// /}" ;;
            \[[0-9]*/[0-9]*\]*)
                theStep=${theLine#[}; theStep=${theStep%%]*}
                show $((100 * ${theStep%/*} / ${theStep#*/})) ;;
            "Scanning dependencies of target "* | "Consolidate compiler generated dependencies"* \
                | "Built target "* | *"Entering directory"* | *"Leaving directory"* \
                | "Automatic MOC and UIC for target "* | "Copying resources"* | "Generating "* \
                | "Linking "* | "ninja: no work to do."*) ;;
            *) [ -n "$TTY" ] && [ -n "$LAST" ] && printf '\n'; LAST=""; printf '%s\n' "$theLine" ;;
        esac
    done
    [ -n "$TTY" ] && [ -n "$LAST" ] && printf '\n'
    true
}
STATUS=${PIPESTATUS[0]}
exit "$STATUS"
