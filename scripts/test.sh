#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, GL and end-to-end) on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
scripts/build.sh
build_dir=${BUILD_DIR:-build}
scripts/with_xvfb.sh ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
