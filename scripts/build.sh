#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR): everything, the tests
# included, or only the targets named (and what they need). A tree first configured for named
# targets leaves the tests out, so it needs no GoogleTest; building everything turns them on.
# Without the per-target "Built target" lines an up-to-date tree builds without a word.
#
# Usage: scripts/build.sh [TARGET...]
#   BUILD_DIR    the build folder (default build)
#   BUILD_TYPE   CMAKE_BUILD_TYPE of a new tree (default RelWithDebInfo)
#   CMAKE_ARGS   more arguments for cmake's configure step
#   JOBS         parallel jobs (default: the number of cores)
#   BUILD_TESTING  ON or OFF: with or without the tests, whatever the targets
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
targets=("$@")
testing=()
if [ -n "${BUILD_TESTING:-}" ]; then
    testing=(-DBUILD_TESTING="$BUILD_TESTING")
elif [ ${#targets[@]} -eq 0 ]; then
    testing=(-DBUILD_TESTING=ON)
elif [ ! -f "$build_dir/CMakeCache.txt" ]; then
    testing=(-DBUILD_TESTING=OFF)
fi
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DCMAKE_TARGET_MESSAGES=OFF \
    "${testing[@]}" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
