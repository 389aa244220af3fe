#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo in run/ (a copy of assets/), where it writes
# its log and screenshots. Without an X display it says so and offers a headless run instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
scripts/build.sh
mkdir -p run
cp -n assets/* run/ 2>/dev/null || true
bin=$PWD/build/bin/attenuation
if [ -z "${DISPLAY:-}" ] || ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "No X display is available (DISPLAY is '${DISPLAY:-}')."
    echo "To run the demo headless and see its four techniques as pictures, run: scripts/tour.sh"
    echo "(it starts a private Xvfb, drives the demo with real key presses and writes PNG screenshots to tour/)."
    exit 1
fi
cd run
exec "$bin"
