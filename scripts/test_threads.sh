#!/usr/bin/env bash
# The layer with contexts current on several threads at once, built with ThreadSanitizer into
# build-tsan/ (only the layer and the threaded test) and run on a private Xvfb.
#
# Usage: scripts/test_threads.sh [GTEST ARGUMENTS...]
#   BUILD_DIR    the build folder (default build-tsan)
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-tsan}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread >/dev/null
cmake --build "$build_dir" -j "${JOBS:-8}" --target nvemu_threads_test
# The host driver is not instrumented: its own threads and locks are invisible to the sanitizer,
# so only the layer's accesses are checked. Few driver threads keep the run short.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2} MESA_SHADER_CACHE_DISABLE=true
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/gl/nvemu_isolation/tsan.supp ${TSAN_OPTIONS:-}"
exec scripts/with_xvfb.sh "$build_dir/bin/nvemu_threads_test" "$@"
