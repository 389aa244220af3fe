#!/usr/bin/env bash
# Installs the Debian packages that the build, the demo and the tests need and a fresh machine lacks:
# the peer suites (piglit, glmark2), real GL loaders (SDL2, GLEW, freeglut), and the Windows
# cross build with Wine to run it.
set -euo pipefail
need=()
for pkg in xvfb xdotool imagemagick fonts-liberation libxtst-dev xauth cmake g++ clang \
    libgtest-dev libgmock-dev libbenchmark-dev libgl-dev libglx-dev libglu1-mesa-dev \
    libx11-dev libxext-dev libfreetype-dev libfontconfig-dev libgl1-mesa-dri \
    mesa-utils piglit glmark2-x11 libsdl2-dev libglew-dev freeglut3-dev \
    mingw-w64 wine wine64 dpkg-dev groff-base; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

# Debian's i386 architecture: Wine's 32-bit side and Mesa's 32-bit drivers for the 32-bit
# Windows build under Wine, and the 32-bit GL, X and C++ runtime for the layer's 32-bit build
# (platform/nvemu/launcher/layer32.cmake) and its tests.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    need32=()
    for pkg in wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx0:i386 libopengl0:i386 \
        libx11-dev:i386 g++-multilib; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || need32+=("$pkg")
    done
    if [ ${#need32[@]} -gt 0 ]; then
        echo "installing: ${need32[*]}"
        if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
        dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need32[@]}" >/dev/null
    fi
fi
