#!/usr/bin/env bash
# Installs what is missing (scripts/install_deps.sh: everything), builds everything, and runs
# every test (unit, GL, end-to-end, the clang build and the README's commands) on a private Xvfb.
#
# Usage: scripts/test.sh [CTEST ARGUMENTS...]     (e.g. -R Loader, -L unit, -LE readme)
#   BUILD_DIR      the build folder (default build)
#   BUILD_TARGETS  build only these targets (default everything), for a run of a few tests
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
scripts/install_deps.sh
# shellcheck disable=SC2086
BUILD_TESTING=ON scripts/build.sh ${BUILD_TARGETS:-}
build_dir=${BUILD_DIR:-build}
scripts/with_xvfb.sh ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
