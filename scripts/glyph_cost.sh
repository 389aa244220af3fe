#!/usr/bin/env bash
# Counts, under callgrind, what the host charges per glyph of bitmap text in each call shape of
# bench/glyph_cost.cpp, at several string lengths, on a private Xvfb. A shape the host draws as
# one batch costs about the same per string whatever its length; one it draws glyph by glyph
# costs the same per glyph. First each shape runs once as it is, showing the blank glyph's
# advance and any GL error.
# Usage: scripts/glyph_cost.sh [LENGTHS...]   (default 10 40, at most 93)
# BUILD_DIR (default build) is the build folder.
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" -j 6 --target glyph_cost >/dev/null
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(10 40)
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
export GLYPH_COST="$(realpath -m "$build_dir")/bin/glyph_cost" LENGTHS="${lengths[*]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/with_xvfb.sh bash -c '
    shapes="first below execute empty null immediate"
    for shape in $shapes; do
        echo "$shape: $("$GLYPH_COST" "$shape" 1 1 | tr "\n" " ")"
    done
    work=$(mktemp -d)
    trap "rm -rf $work" EXIT
    # Instructions of FRAMES frames of SHAPE at LENGTH glyphs per string, the whole process.
    count() {
        valgrind --tool=callgrind --callgrind-out-file="$work/out" "$GLYPH_COST" "$@" \
            >/dev/null 2>"$work/log" || true
        sed -n "s/.*Collected : \([0-9]*\).*/\1/p" "$work/log"
    }
    # One frame of two strings: the difference of 40 and 10 frames over 30.
    frame() { echo $(( ($(count "$1" "$2" 40) - $(count "$1" "$2" 10)) / 30 )); }
    printf "%-10s %7s %14s %16s\n" shape glyphs "per frame" "per glyph"
    for length in $LENGTHS; do
        none=$(frame none "$length")
        printf "%-10s %7s %14s %16s\n" none "$length" "$none" -
        for shape in $shapes; do
            total=$(frame "$shape" "$length")
            printf "%-10s %7s %14s %16s\n" "$shape" "$length" "$total" \
                $(( (total - none) / (2 * length) ))
        done
    done'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
