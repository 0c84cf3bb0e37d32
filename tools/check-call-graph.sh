#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the game library's modules call each other in a circle, or when
# its files include each other in a circle. A module is one file name without
# its extension (KesmorMouse.cpp and KesmorMouse.h); module A calls module B
# when a function defined in A.cpp calls one defined in B.cpp (cflow's call
# graph), and A includes B when A.cpp or A.h includes B.h. Each circle found
# is printed with the calls or includes that close it.
# Usage: tools/check-call-graph.sh [source folder...]
#   (default: the game's Source-Common/C_Code and the common utilities)
# KEEP_WORK=1 keeps the lists it makes (printed folder) for a look.
set -eu
cd "$(dirname "$0")/.."
command -v cflow >/dev/null || { echo "check-call-graph: cflow not found" >&2; exit 1; }
[ $# -gt 0 ] || set -- Source-Common/C_Code Shared/TarvexUtilities/TarvexUtilities-Common

WORK=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"' EXIT

# cflow reads C: blank out the lines that open and close an unnamed namespace
# (keeping the line numbers), so the functions inside count as the file's own.
for dir in "$@"; do
    for f in "$dir"/*.cpp "$dir"/*.h; do
        [ -e "$f" ] || continue
        sed -e 's|^namespace *{.*||' -e 's|^} *// *namespace.*||' "$f" >"$WORK/$(basename "$f")"
    done
done
[ -z "${KEEP_WORK:-}" ] || echo "check-call-graph: lists in $WORK"
cd "$WORK"

# cflow's tree two levels deep, one tree for every function a source
# defines: "name() <type name () at FILE:LINE>" at the left, and below it,
# indented, each function it calls.
for f in *.cpp; do
    cflow -AA --depth=2 --omit-arguments "$f" 2>/dev/null >"${f%.cpp}.cflow"
done
# Every function each source defines: "module function".
for f in *.cpp; do
    sed -n "s|^\([A-Za-z_][A-Za-z0-9_]*\)() <.* at $f:[0-9]*>.*|${f%.cpp} \1|p" "${f%.cpp}.cflow"
done | sort -u >defined
# Each call: "caller-module caller callee".
for f in *.cpp; do
    awk -v mod="${f%.cpp}" '
        /^[A-Za-z_]/ { caller = $0; sub(/\(.*/, "", caller); next }
        /^    [A-Za-z_]/ { callee = $1; sub(/\(.*/, "", callee); print mod, caller, callee }
    ' "${f%.cpp}.cflow"
done | sort -u >calls
# Resolve each callee to the module that defines it (a name several modules
# define counts for each of them).
awk 'NR == FNR { def[$2] = def[$2] " " $1; next }
     ($3 in def) {
         n = split(def[$3], mods, " ")
         own = 0
         for (i = 1; i <= n; i++) if (mods[i] == $1) own = 1
         if (!own) for (i = 1; i <= n; i++) print $1, mods[i], $2, $3
     }' defined calls | sort -u >call_edges

# Includes between the folders' own files, by module: "includer included file".
for f in *.cpp *.h; do
    sed -n 's|^ *# *include *"\([^"]*\)\.h".*|\1|p' "$f" | while read -r target; do
        if [ -e "$target.h" ] && [ "$target" != "${f%.*}" ]; then echo "${f%.*} $target $f"; fi
    done
done | sort -u >include_edges

# tsort names the members of each circle it finds, in order around it; print
# the edges that join them.
report() {
    kind=$1 edges=$2
    cut -d' ' -f1,2 "$edges" | sort -u | tsort >/dev/null 2>"$kind.loops" && return 0
    echo "check-call-graph: the $kind graph has a circle:"
    awk -v kind="$kind" '
        NR == FNR {
            if ($0 ~ /input contains a loop/) { loops++; next }
            sub(/^tsort: /, ""); member[loops, ++count[loops]] = $0; next
        }
        { edge[$1 " " $2] = edge[$1 " " $2] (edge[$1 " " $2] == "" ? "" : ", ") \
              (kind == "call" ? $3 " → " $4 : $3) }
        END {
            for (l = 1; l <= loops; l++) {
                n = count[l]
                for (i = 1; i <= n; i++) {
                    a = member[l, i]; b = member[l, i == n ? 1 : i + 1]
                    printf "  %s → %s  (%s)\n", a, b, edge[a " " b]
                }
                if (l < loops) print "  and"
            }
        }' "$kind.loops" "$edges"
    return 1
}

status=0
report call call_edges || status=1
report include include_edges || status=1
[ $status -eq 0 ] && echo "check-call-graph: no circle among $(wc -l <call_edges) calls and $(wc -l <include_edges) includes between modules"
exit $status
