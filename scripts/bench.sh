#!/usr/bin/env bash
# Builds the benchmark and runs it on a private Xvfb twice: with llvmpipe on 2 threads and on all
# cores. Extra arguments go to attenuation_bench (e.g. --repeats 9 --frames 800 --check-pictures).
#
# Usage: scripts/bench.sh [ATTENUATION_BENCH ARGUMENTS...]
#   BUILD_DIR    the build folder (default build-bench)
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-bench}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc)" --target attenuation_bench attenuation_direct attenuation_bench_demo
cores=$(nproc)
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $cores cores online," \
    "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)," \
    "$(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
for threads in 2 "$cores"; do
    echo
    echo "=== LP_NUM_THREADS=$threads ==="
    # The pointer rests on the window, where a user's is: elsewhere every frame's cursor query
    # has to ask the server, which the direct frame never does.
    LP_NUM_THREADS=$threads scripts/with_xvfb.sh bash -c \
        'xdotool mousemove 320 240 || echo "bench: pointer not moved onto the window" >&2
         exec "$0" "$@"' "$build_dir/bin/attenuation_bench" "$@"
done
