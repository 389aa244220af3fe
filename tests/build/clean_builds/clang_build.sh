#!/usr/bin/env bash
# Usage: clang_build.sh SOURCE_DIR BUILD_DIR CC CXX
# Configures and builds the whole tree with clang (-Werror is the project's default): no line of
# the output may be a warning (the linker's included). Then configures and builds again: an
# up-to-date tree must print nothing.
set -euo pipefail
src=$1 dir=$2 cc=$3 cxx=$4
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
configure() {
    cmake -S "$src" -B "$dir" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TARGET_MESSAGES=OFF >"$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log"; exit 1; }
}
mkdir -p "$dir"
configure
if ! cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1; then
    grep -E 'error|warning' "$dir.build.log" | head -40
    echo "clang build failed (whole output in $dir.build.log)"
    exit 1
fi
if grep -n 'warning' "$dir.build.log"; then
    echo "the clang build printed warnings (whole output in $dir.build.log)"
    exit 1
fi
configure
again=$(cmake --build "$dir" -j "$jobs" 2>&1)
if [ -n "$again" ]; then
    printf '%s\n' "$again" | head -40
    echo "building the up-to-date tree again printed the lines above"
    exit 1
fi
echo "clang build clean; the rebuild printed nothing"
