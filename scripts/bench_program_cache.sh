#!/usr/bin/env bash
# Resident memory and host programs while the layer meets distinct register combiner set-ups
# (bench/program_cache_walk.cpp), on a private Xvfb: with the program cache's default bounds,
# with both bounds off (every program kept, as before the cache had bounds), and the floor of a
# program that compiles and deletes ARB programs of its own. Each walk is a fresh process.
# Usage: scripts/bench_program_cache.sh [SETUPS...]   (default 1000 4000)
# BUILD_DIR (default build) is the build folder.
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" -j 6 --target program_cache_walk >/dev/null
setups=("$@")
[ ${#setups[@]} -gt 0 ] || setups=(1000 4000)
export WALK="$(realpath -m "$build_dir")/bin/program_cache_walk" SETUPS="${setups[*]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/with_xvfb.sh bash -c '
    for n in $SETUPS; do
        echo "== $n set-ups, default bounds"
        "$WALK" "$n" 1000
        echo "== $n set-ups, bounds off (NVEMU_PROGRAM_CACHE_PROGRAMS=0 NVEMU_PROGRAM_CACHE_MB=0)"
        NVEMU_PROGRAM_CACHE_PROGRAMS=0 NVEMU_PROGRAM_CACHE_MB=0 "$WALK" "$n" 1000
        echo "== $n ARB programs of the walk'"'"'s own, each deleted after its draw"
        "$WALK" "${n}arb" 1000
    done
'
