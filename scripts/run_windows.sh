#!/usr/bin/env bash
# Builds the Windows executables with mingw-w64 into build-windows/ and runs attenuation.exe under
# Wine in run-windows/ (a copy of assets/), where it writes its log and screenshots. The extension
# layer is reached through build/bin/nvemu-run: Wine's X11 driver loads libGL.so.1 by name, and the
# launcher puts the layer ahead of the host's.
#
# Usage: scripts/run_windows.sh [--without-layer] [--here | --prefix-only]
#   --without-layer  the host driver alone, which lacks the NV extensions: the demo says what is
#                    missing and ends
#   --here           no build and no copy: runs the built program in the current directory
#   --prefix-only    makes the Wine prefix and stops
# Environment: WINEPREFIX (default build-windows/wine-prefix, made on first use, about 700 MB),
# WINDOWS_BUILD_DIR (default build-windows), BUILD_DIR (the Linux build with the layer, default
# build), DISPLAY (an X display; scripts/with_xvfb.sh gives a private one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
layer=yes
mode=run
for argument in "$@"; do
    case $argument in
    --without-layer) layer=no ;;
    --here) mode=here ;;
    --prefix-only) mode=prefix ;;
    *)
        sed -n '2,/^set -euo/p' "$0" | sed '$d' >&2
        exit 2
        ;;
    esac
done
windows_build=$(realpath -m "${WINDOWS_BUILD_DIR:-$root/build-windows}")
linux_build=$(realpath -m "${BUILD_DIR:-$root/build}")
export WINEPREFIX=$(realpath -m "${WINEPREFIX:-$windows_build/wine-prefix}")
export WINEDEBUG=${WINEDEBUG:--all}

if [ "$mode" = run ]; then
    "$root/scripts/install_deps.sh"
    cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$windows_build" -j "$(nproc)" --target attenuation imgtool
    if [ "$layer" = yes ]; then
        cmake -S "$root" -B "$linux_build" >/dev/null
        cmake --build "$linux_build" -j "$(nproc)" --target nvemu_launcher
    fi
fi

command -v wine >/dev/null || { echo "wine is not installed (scripts/install_deps.sh installs it)" >&2; exit 1; }

# A new prefix: no Mono or Gecko (the demo needs neither, and their installers would ask), no
# display (wineboot opens no window then).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    echo "making the Wine prefix $WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
# Wine has no Courier New of its own and would draw the demo's text in a proportional face; the
# Linux build gets fontconfig's metric-compatible match, Liberation Mono, and so does Wine here.
if [ ! -f "$WINEPREFIX/courier-new-replaced" ]; then
    DISPLAY= wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' \
        /d 'Liberation Mono' /f >/dev/null 2>&1
    wineserver --wait
    touch "$WINEPREFIX/courier-new-replaced"
fi
[ "$mode" = prefix ] && exit 0

if [ "$mode" = run ]; then
    mkdir -p "$root/run-windows"
    cp -n "$root"/assets/decal.tga "$root/assets/vertex program.txt" "$root/run-windows/" 2>/dev/null || true
    cd "$root/run-windows"
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "No X display is available (DISPLAY is empty); try: scripts/with_xvfb.sh $0 $*" >&2
    exit 1
fi
program=$windows_build/bin/attenuation.exe
if [ "$layer" = yes ]; then
    exec "$linux_build/bin/nvemu-run" wine "$program"
fi
exec wine "$program"
