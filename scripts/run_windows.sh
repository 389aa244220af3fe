#!/usr/bin/env bash
# Builds the Windows executables with mingw-w64 into build-windows/ and runs attenuation.exe under
# Wine in run-windows/ (a copy of assets/), where it writes its log and screenshots.
#
# Usage: scripts/run_windows.sh [--linux-layer | --windows-layer | --without-layer] [--32]
#                               [--here | --prefix-only] [--help]
#   --linux-layer    (the default) Wine started through build/bin/nvemu-run: Wine's X11 driver
#                    loads libGL.so.1 by name, and the launcher puts the Linux layer ahead of the
#                    host's
#   --windows-layer  the layer built as opengl32.dll beside attenuation.exe, which Wine takes
#                    ahead of its own when told WINEDLLOVERRIDES=opengl32=n,b; no Linux layer
#   --without-layer  the host driver alone, which lacks the NV extensions: the demo says what is
#                    missing and ends
#   --32             the 32-bit build (build-windows-32/, cmake/mingw-w64-i686.cmake) on Wine's
#                    32-bit side (wine32); the Linux layer reaches it through the launcher's
#                    32-bit layer, where the Linux build has one
#   --here           no build and no copy: runs the built program in the current directory
#   --prefix-only    makes the Wine prefix and stops
# Environment: WINEPREFIX (default build-windows/wine-prefix, made on first use, about 700 MB,
# shared by both word sizes), WINDOWS_BUILD_DIR (default build-windows, or build-windows-32 with
# --32), BUILD_DIR (the Linux build with the layer, default build), DISPLAY (an X display;
# scripts/with_xvfb.sh gives a private one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
layer=linux
mode=run
bits=64
usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }
for argument in "$@"; do
    case $argument in
    --linux-layer) layer=linux ;;
    --windows-layer) layer=windows ;;
    --without-layer) layer=none ;;
    --32) bits=32 ;;
    --here) mode=here ;;
    --prefix-only) mode=prefix ;;
    --help | -h)
        usage
        exit 0
        ;;
    *)
        echo "run_windows.sh: unknown argument '$argument'" >&2
        usage >&2
        exit 2
        ;;
    esac
done
if [ "$bits" = 32 ]; then
    default_build=$root/build-windows-32
    toolchain=$root/cmake/mingw-w64-i686.cmake
else
    default_build=$root/build-windows
    toolchain=$root/cmake/mingw-w64.cmake
fi
windows_build=$(realpath -m "${WINDOWS_BUILD_DIR:-$default_build}")
linux_build=$(realpath -m "${BUILD_DIR:-$root/build}")
export WINEPREFIX=$(realpath -m "${WINEPREFIX:-$root/build-windows/wine-prefix}")
export WINEDEBUG=${WINEDEBUG:--all}

# Before anything is built or made: without a display the run cannot happen. The hint names this
# script as it was called, from the directory it was called in.
if [ "$mode" != prefix ] && [ -z "${DISPLAY:-}" ]; then
    echo "No X display is available (DISPLAY is empty); try: $(dirname "$0")/with_xvfb.sh $0${*:+ $*}" >&2
    exit 1
fi

if [ "$mode" = run ]; then
    "$root/scripts/install_deps.sh"
    cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    targets=(attenuation imgtool)
    [ "$layer" = windows ] && targets+=(nvemu_opengl32)
    cmake --build "$windows_build" -j "$(nproc)" --target "${targets[@]}"
    if [ "$layer" = linux ]; then
        cmake -S "$root" -B "$linux_build" >/dev/null
        cmake --build "$linux_build" -j "$(nproc)" --target nvemu-run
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
program=$windows_build/bin/attenuation.exe
# With Wine's 32-bit side installed, Debian's `wine` is the 32-bit loader, which runs a 64-bit
# program as a second process of its own: the 64-bit loader itself keeps the program in the
# process started here (tests find its window by that process).
wine=wine
if [ "$bits" = 64 ]; then
    for loader in wine64 /usr/lib/wine/wine64; do
        if command -v "$loader" >/dev/null; then
            wine=$(command -v "$loader")
            break
        fi
    done
fi
case $layer in
linux) exec "$linux_build/bin/nvemu-run" "$wine" "$program" ;;
windows)
    [ -f "$(dirname "$program")/opengl32.dll" ] ||
        { echo "no opengl32.dll beside $program (build the nvemu_opengl32 target)" >&2; exit 1; }
    # n,b: the DLL in the program's folder first, Wine's own if there is none.
    WINEDLLOVERRIDES="opengl32=n,b${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}" exec "$wine" "$program"
    ;;
*) exec "$wine" "$program" ;;
esac
