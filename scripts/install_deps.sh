#!/usr/bin/env bash
# Installs the Debian packages that a fresh machine lacks, by what they are for:
#   demo   building and running the demo and the layer (scripts/run.sh)
#   tour   running the demo on a private X server with real input (scripts/tour.sh)
#   tests  everything the tests use besides: GoogleTest, clang, ImageMagick, the peer suites
#          (piglit, glmark2), real GL loaders (SDL2, GLEW, freeglut), the Windows cross build with
#          Wine to run it, dpkg-dev and groff for the package and the man page, and Debian's
#          i386 architecture for the 32-bit builds
# Usage: scripts/install_deps.sh [demo|tour|tests]...   (no group: all three)
set -euo pipefail

demo=(cmake g++ libgl-dev libglx-dev libglu1-mesa-dev libx11-dev libxext-dev libfreetype-dev
    libfontconfig-dev libgl1-mesa-dri fonts-liberation)
tour=(xvfb xauth xdotool)
tests=(libxtst-dev clang libgtest-dev libgmock-dev libbenchmark-dev imagemagick mesa-utils piglit
    glmark2-x11 libsdl2-dev libglew-dev freeglut3-dev mingw-w64 wine wine64 dpkg-dev groff-base)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(demo tour tests)
need=()
tests_wanted=
for group in "${groups[@]}"; do
    case $group in
    demo) list=("${demo[@]}") ;;
    tour) list=("${tour[@]}") ;;
    tests) list=("${demo[@]}" "${tour[@]}" "${tests[@]}") tests_wanted=1 ;;
    -h | --help)
        sed -n '2,9s/^# \{0,1\}//p' "$0"
        exit 0
        ;;
    *)
        echo "install_deps.sh: unknown group '$group' (demo, tour or tests)" >&2
        exit 2
        ;;
    esac
    for pkg in "${list[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || need+=("$pkg")
    done
done
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
if [ ${#need[@]} -gt 0 ]; then
    mapfile -t need < <(printf '%s\n' "${need[@]}" | sort -u)
    echo "installing: ${need[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
[ -n "$tests_wanted" ] || exit 0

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
        dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need32[@]}" >/dev/null
    fi
fi
