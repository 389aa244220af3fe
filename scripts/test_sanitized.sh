#!/usr/bin/env bash
# Every test again, built with the address and undefined-behaviour sanitizers into build-asan/.
#
# Usage: scripts/test_sanitized.sh [CTEST ARGUMENTS...]
#   BUILD_DIR    the build folder (default build-asan)
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
# The host driver's shader-cache thread may still be writing when LeakSanitizer stops the process
# at exit, and LeakSanitizer's tracer then crashes ("does not work under ptrace"): no cache here.
export MESA_SHADER_CACHE_DISABLE=true
# Reading other threads' thread-local storage crashes LeakSanitizer's tracer now and then ("Tracer
# caught signal 11") while the host driver's threads live, failing a process whose test passed.
# Not scanning it only reports more: what only that storage holds is the loader's, suppressed.
export LSAN_OPTIONS="use_tls=0:suppressions=$PWD/tests/gl/nvemu_vertex/host_driver.supp"
BUILD_DIR=${BUILD_DIR:-build-asan} BUILD_TYPE=${BUILD_TYPE:-Debug} \
    CMAKE_ARGS="-DSANITIZE=address,undefined ${CMAKE_ARGS:-}" exec scripts/test.sh "$@"
