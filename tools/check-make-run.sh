#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What make run does on a fresh clone, short of starting the game: it asks
# only for what building and running the game need, builds only the game's
# own targets (no tests, no benchmarks), and shows a progress line rather
# than the build tools' line per step and make's folder notes.
# Usage: tools/check-make-run.sh   (CI runs it)
set -eu
cd "$(dirname "$0")/.."
fail() { echo "check-make-run: $*" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "== what make run installs"
RUN=$(tools/install-deps.sh --list run)
for p in libgtest-dev libgmock-dev libbenchmark-dev clang clang-format weston xvfb xdotool debhelper lintian; do
    ! printf '%s\n' "$RUN" | grep -qx "$p" || fail "make run would install $p, which only the tests or the package need"
done
for p in cmake qt6-base-dev libgl1-mesa-dri; do
    printf '%s\n' "$RUN" | grep -qx "$p" || fail "make run would not install $p"
done
echo "$(printf '%s\n' "$RUN" | wc -l) packages, no test tools"

echo "== make game on a fresh clone"
git clone -q . "$WORK/src"
(cd "$WORK/src" && make game) >"$WORK/log" 2>&1 || { cat "$WORK/log" >&2; fail "make game failed"; }
cat "$WORK/log"
! grep -q "Entering directory\|Building CXX object\|Linking CXX" "$WORK/log" \
    || fail "the build's own lines are shown, not a progress line"
"$WORK/src/build/bin/kesmor" --version

# Every program and library the build made: the game's and nothing else.
(cd "$WORK/src/build" && find . -path ./bin/Resources -prune -o -type f \( -name '*.a' -o -name '*.so' -o -perm -u+x \) \
    ! -path './CMakeFiles/*' -print | sort) >"$WORK/built"
printf '%s\n' ./bin/kesmor ./libkesmor_game.a ./libkesmor_shell.a ./libtarvex_classes.a ./libtarvex_common.a \
    ./libtarvex_qt_utilities.a >"$WORK/expected"
diff -u "$WORK/expected" "$WORK/built" || fail "make run built more (or less) than the game"
echo "check-make-run: passed"
