#!/usr/bin/env bash
# Installs what the demo needs and is missing (scripts/install_deps.sh demo), builds the demo and
# the extension layer it links (nothing else), and runs it in run/, a working directory holding a
# copy of assets/ where it writes its log and screenshots. An asset is copied again when the one
# in assets/ is newer than the copy; a copy changed in run/ since is kept. Without an X display
# (or one without GLX) the demo says why and ends with 1, and this script names the headless
# tour instead.
#
# Usage: scripts/run.sh
#   BUILD_DIR    the build folder (default build)
#   RUN_DIR      the working directory (default run)
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
scripts/install_deps.sh demo
scripts/build.sh attenuation
run_dir=${RUN_DIR:-run}
mkdir -p "$run_dir"
for asset in assets/decal.tga "assets/vertex program.txt"; do
    copy="$run_dir/$(basename "$asset")"
    if [ -e "$copy" ] && ! cmp -s "$asset" "$copy"; then
        if [ "$asset" -nt "$copy" ]; then
            echo "run.sh: $copy is older than $asset: copied again"
        else
            echo "run.sh: $copy differs from $asset and is newer: kept"
        fi
    fi
    cp -u "$asset" "$copy"
done
bin=$(realpath -m "${BUILD_DIR:-build}")/bin/attenuation
status=0
(cd "$run_dir" && exec "$bin") || status=$?
if [ "$status" -eq 1 ]; then
    echo "To see the four techniques without a display: scripts/tour.sh (it runs the demo on a"
    echo "private Xvfb, drives it with real key presses and writes PNG pictures to run/tour/)."
fi
exit "$status"
