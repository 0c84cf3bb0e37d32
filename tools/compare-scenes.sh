#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares what two versions of the game draw, byte for byte: builds
# Bench/scene_digest at each (Release, only that target, each in a temporary
# copy), runs it over SEEDS seeded scenes (pictures, window frames, captures
# and their TIFF) and diffs the digests; when apitrace is installed, also
# traces a shorter run at each and diffs the GL calls (call numbers and
# pointer values left out).
# Usage: tools/compare-scenes.sh BEFORE_REF [AFTER_REF]
#   AFTER_REF defaults to the work tree as it is, uncommitted changes and all.
# Environment: SEEDS (300), TRACE_SEEDS (20; 0 leaves the trace out),
#   LP_NUM_THREADS (4), JOBS (4, for the builds), SCENES_OUT (a folder to keep
#   the digests and the normalised call lists in).
# Exit status: 0 identical, 1 different (the first differences printed),
# 2 a build or a run failed.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BEFORE_REF [AFTER_REF]" >&2
    exit 2
fi
BEFORE_REF=$1
AFTER_REF=${2:-}
SEEDS=${SEEDS:-300}
TRACE_SEEDS=${TRACE_SEEDS:-20}
JOBS=${JOBS:-4}
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}

REPO=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
# The digest program of this tree, for a version that has none of its own.
TOOL="$REPO/Bench/scene_digest.cpp"
[ -f "$TOOL" ] || { echo "compare-scenes: $TOOL missing" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/compare-scenes.XXXXXX")
WORKTREES=()
cleanup() {
    local w
    for w in "${WORKTREES[@]+"${WORKTREES[@]}"}"; do
        git -C "$REPO" worktree remove --force "$w" >/dev/null 2>&1 || true
    done
    rm -rf "$WORK"
    git -C "$REPO" worktree prune >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

fail() {
    echo "compare-scenes: $*" >&2
    exit 2
}

# Puts the sources of a version into $WORK/$1: a detached worktree of a ref,
# or, with no ref, a copy of the work tree's tracked and untracked files.
checkout() {
    local side=$1 ref=$2 dir="$WORK/$1" commit
    if [ -n "$ref" ]; then
        commit=$(git -C "$REPO" rev-parse --verify --quiet "$ref^{commit}") \
            || fail "no such commit: $ref"
        git -C "$REPO" worktree add --detach --quiet "$dir" "$commit" \
            || fail "could not make a worktree of $ref"
        WORKTREES+=("$dir")
        echo "$side: $ref ($(git -C "$REPO" log -1 --format='%h %s' "$commit" | cut -c1-70))"
    else
        mkdir -p "$dir"
        (cd "$REPO" && git ls-files -z -co --exclude-standard \
            | while IFS= read -r -d '' f; do
                if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
            done | tar --null -T - -cf -) | tar -xf - -C "$dir"
        echo "$side: the work tree ($(git -C "$REPO" log -1 --format='%h' HEAD)$(
            git -C "$REPO" diff --quiet HEAD -- 2>/dev/null || echo ' with changes'))"
    fi
    if [ ! -f "$dir/Bench/scene_digest.cpp" ]; then
        cp "$TOOL" "$dir/Bench/scene_digest.cpp"
        echo "  (scene_digest.cpp taken from this tree)"
    fi
    if ! grep -q scene_digest "$dir/Bench/CMakeLists.txt"; then
        cat >>"$dir/Bench/CMakeLists.txt" <<'EOF'

# Digests of many seeded scenes' pictures, for tools/compare-scenes.sh.
add_executable(scene_digest scene_digest.cpp)
target_link_libraries(scene_digest PRIVATE kesmor_game)
target_include_directories(scene_digest PRIVATE "${CMAKE_SOURCE_DIR}/Tests/Support")
set_target_properties(scene_digest PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
target_compile_definitions(scene_digest PRIVATE KESMOR_SOURCE_RESOURCES="${CMAKE_SOURCE_DIR}/Resources")
EOF
    fi
}

build() {
    local dir="$WORK/$1"
    cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DKESMOR_TESTS=OFF \
        -DKESMOR_BENCHMARKS=ON >"$WORK/$1.build.log" 2>&1 \
        && cmake --build "$dir/build" --target scene_digest -j "$JOBS" >>"$WORK/$1.build.log" 2>&1 \
        || { tail -n 30 "$WORK/$1.build.log" >&2; fail "building scene_digest for $1 failed"; }
}

run() {
    local side=$1 start end
    start=$(date +%s)
    "$WORK/$side/build/bench/scene_digest" --seeds "$SEEDS" >"$WORK/$side.digests" \
        || fail "scene_digest for $side failed"
    end=$(date +%s)
    echo "  $side: $(grep -vc '^#' "$WORK/$side.digests") digests in $((end - start)) s"
}

# The tracer under the name of the GL libraries, with a libGL of its own that
# says no GLX context is current: libepoxy otherwise asks the tracer for GLX
# and stops, or takes the GL 1.x calls (the draws, the reads) past it.
TRACE_LIB=""
prepare_trace() {
    local wrappers egltrace real_gl
    wrappers=$(dirname "$(command -v apitrace)")/..
    egltrace=$(ls "$wrappers"/lib/*/apitrace/wrappers/egltrace.so "$wrappers"/lib/apitrace/wrappers/egltrace.so \
        2>/dev/null | head -n 1 || true)
    real_gl=$( (ldconfig -p 2>/dev/null || /sbin/ldconfig -p) | awk '$1 == "libGL.so.1" { print $NF; exit }')
    if [ -z "$egltrace" ] || [ -z "$real_gl" ]; then
        echo "GL calls: not compared (apitrace's egltrace.so or libGL.so.1 not found)"
        return 1
    fi
    TRACE_LIB="$WORK/trace-lib"
    mkdir -p "$TRACE_LIB"
    ln -s "$egltrace" "$TRACE_LIB/libEGL.so.1"
    printf 'void *glXGetCurrentContext(void) { return 0; }\n' >"$WORK/no-glx.c"
    cc -shared -fPIC -o "$TRACE_LIB/libGL.so.1" "$WORK/no-glx.c" -Wl,--no-as-needed "$egltrace" \
        -Wl,-rpath,"$(dirname "$egltrace")" || { echo "GL calls: not compared (no C compiler)"; return 1; }
    export TRACE_LIBGL="$real_gl"
}

trace() {
    local side=$1
    LD_LIBRARY_PATH="$TRACE_LIB${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" apitrace trace --api egl \
        -o "$WORK/$side.trace" "$WORK/$side/build/bench/scene_digest" --seeds "$TRACE_SEEDS" \
        --no-large >"$WORK/$side.trace-digests" 2>"$WORK/$side.trace.log" \
        || { tail -n 20 "$WORK/$side.trace.log" >&2; fail "tracing scene_digest for $side failed"; }
    # Without call numbers, pointers, comments and libepoxy's own look-ups of
    # the current context (one per first call of a GL function).
    apitrace dump --color=never "$WORK/$side.trace" \
        | sed -E -e '/^\/\//d' -e 's/^[0-9]+ //' -e 's/0x[0-9a-f]{8,}/0x_/g' \
        | grep -Ev '^egl(GetCurrentContext|GetCurrentDisplay|QueryContext)\(' >"$WORK/$side.calls" \
        || true
    rm -f "$WORK/$side.trace"
    [ -s "$WORK/$side.calls" ] || fail "the trace for $side is empty"
}

# Prints the first differences of two files; true when they are the same.
same() {
    local what=$1 a=$2 b=$3
    if cmp -s "$a" "$b"; then
        echo "$what: identical ($(wc -l <"$a") lines)"
        return 0
    fi
    echo "$what: DIFFERENT ($(diff "$a" "$b" | grep -c '^[<>]') lines differ); the first:"
    diff "$a" "$b" | head -n 40
    return 1
}

# The same for two digest lists: the pictures that differ, line by line,
# and how many of each kind.
same_digests() {
    local a=$1 b=$2
    if cmp -s "$a" "$b"; then
        echo "pictures: identical ($(grep -vc '^#' "$a") digests)"
        return 0
    fi
    if [ "$(cut -d' ' -f1-3 "$a")" != "$(cut -d' ' -f1-3 "$b")" ]; then
        same "pictures (not the same list)" "$a" "$b"
        return 1
    fi
    paste -d' ' "$a" "$b" | awk '
        $1 == "#" { next }
        { total++ }
        $4 != $8 {
            n++
            kind = $2; sub(/[0-9]+-/, "-", kind); sub(/[0-9]+$/, "", kind); count[kind]++
            seeds[$1] = 1
            if (n <= 25) printf "  seed %s %s %s: %s -> %s\n", $1, $2, $3, $4, $8
        }
        END {
            for (s in seeds) m++
            printf "pictures: DIFFERENT, %d of %d digests in %d seeds; by kind:", n, total, m
            for (k in count) printf " %s %d", k, count[k]
            printf "\n"
        }' | { mapfile -t lines; printf '%s\n' "${lines[-1]}" "${lines[@]:0:${#lines[@]}-1}"; }
    return 1
}

checkout before "$BEFORE_REF"
checkout after "$AFTER_REF"
cmp -s "$WORK/before/Bench/scene_digest.cpp" "$WORK/after/Bench/scene_digest.cpp" \
    || echo "note: the two versions' scene_digest.cpp differ; a difference may be the program's own"

echo "building"
build before
build after
echo "running $SEEDS seeds (LP_NUM_THREADS=$LP_NUM_THREADS)"
run before
run after

status=0
same_digests "$WORK/before.digests" "$WORK/after.digests" || status=1
if [ "$TRACE_SEEDS" -gt 0 ]; then
    if command -v apitrace >/dev/null; then
        if prepare_trace; then
            echo "tracing $TRACE_SEEDS seeds"
            trace before
            trace after
            # The tracer must not change what is drawn: every traced line is one of the run's.
            for side in before after; do
                if grep -vxFf "$WORK/$side.digests" "$WORK/$side.trace-digests" >/dev/null; then
                    echo "note: the traced run of $side drew other pictures than the plain run"
                fi
            done
            same "GL calls" "$WORK/before.calls" "$WORK/after.calls" || status=1
        fi
    else
        echo "GL calls: not compared (apitrace not installed; tools/install-deps.sh test)"
    fi
fi

if [ -n "${SCENES_OUT:-}" ]; then
    mkdir -p "$SCENES_OUT"
    cp "$WORK"/*.digests "$SCENES_OUT"/
    cp "$WORK"/*.calls "$SCENES_OUT"/ 2>/dev/null || true
    echo "kept in $SCENES_OUT"
fi
exit $status
