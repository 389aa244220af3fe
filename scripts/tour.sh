#!/usr/bin/env bash
# The scripted tour: runs the demo on a private Xvfb in a temporary working directory that holds
# the assets, drives it with real X input (keys 1 to 4 each followed by F1, a colour change with
# space, a left drag and a right drag, each followed by F1, then Escape), checks that it exits
# with code 0 and writes its screenshots as PNG files (imgtool topng) with its log.
# Installs what it needs and is missing (scripts/install_deps.sh demo tour) and builds the demo
# and imgtool first.
#
# Usage: scripts/tour.sh [OUTPUT_DIR]      (default: run/tour/, outside what git tracks)
#   scripts/tour.sh tour    renews the README's pictures in tour/; a file whose bytes come out
#                           the same is left as it was
#   BUILD_DIR    the build folder (default build)
#   RUN_DIR      the folder of the default output (default run)
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-${RUN_DIR:-run}/tour}
case "$out" in /*) ;; *) out=$root/$out ;; esac
bin=$(realpath -m "${BUILD_DIR:-build}")/bin

if [ -z "${TOUR_ON_XVFB:-}" ]; then
    scripts/install_deps.sh demo tour
    scripts/build.sh attenuation imgtool
    exec env TOUR_ON_XVFB=1 scripts/with_xvfb.sh "$0" "$out"
fi

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
cp assets/decal.tga "assets/vertex program.txt" "$work/"

(cd "$work" && exec "$bin/attenuation") >"$work/stdout.txt" 2>&1 &
pid=$!

if ! timeout 30 xdotool search --sync --name '^Project Template$' >/dev/null; then
    echo "tour: the demo's window did not appear" >&2
    cat "$work/Error Log.txt" >&2 2>/dev/null || true
    exit 1
fi
xdotool mousemove 320 240
sleep 1

# A key is seen by the frame only while it is held, so hold each for a few frames (but shorter
# than the server's auto-repeat delay, so that F1 gives one screenshot per press).
press() {
    xdotool keydown "$1"
    sleep 0.25
    xdotool keyup "$1"
    sleep 0.4
}
drag() { # button, dx, dy
    xdotool mousemove 320 240 mousedown "$1"
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((320 + $2 * i / 10)) $((240 + $3 * i / 10))
        sleep 0.05
    done
    xdotool mouseup "$1"
    sleep 0.4
}

names=()
shot() {
    press F1
    names+=("$1")
}

for key in 1 2 3 4; do
    press "$key"
    sleep 0.5
    case $key in
    1) shot 1_texture_attenuation ;;
    2) shot 2_pass_through_attenuation ;;
    3) shot 3_3d_texture_attenuation ;;
    4) shot 4_gaussian_texture_attenuation ;;
    esac
done
press space
shot 5_next_light_colour
drag 1 80 40
shot 6_after_left_drag
drag 3 0 60
shot 7_after_right_drag
press Escape

code=
for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && code=0 || code=$?
        break
    fi
    sleep 0.1
done
pid_left=$pid
pid=
if [ -z "$code" ]; then
    echo "tour: the demo did not quit after Escape" >&2
    kill "$pid_left" 2>/dev/null || true
    exit 1
fi

mkdir -p "$out"
# Only what changed is written: a picture that comes out the same keeps its file as it was.
keep_or_replace() { # new file, destination
    if cmp -s "$1" "$2"; then
        rm -f "$1"
    else
        mv -f "$1" "$2"
    fi
}
cp "$work/Error Log.txt" "$work/log.new"
keep_or_replace "$work/log.new" "$out/Error Log.txt"
count=0
for i in "${!names[@]}"; do
    file=$(printf '%s/screen%03d.tga' "$work" "$i")
    if [ -f "$file" ]; then
        # Rows are stored bottom-up and the frame leaves alpha 0 in most pixels: topng turns the
        # rows over and keeps the colours only.
        "$bin/imgtool" topng "$file" "$work/picture.png"
        keep_or_replace "$work/picture.png" "$out/${names[$i]}.png"
        count=$((count + 1))
    else
        echo "tour: missing $(basename "$file") (${names[$i]})" >&2
    fi
done

echo "tour: the demo exited with code $code"
echo "tour: $count of ${#names[@]} pictures in $out:"
ls -1 "$out"
if [ "$code" -ne 0 ] || [ "$count" -ne "${#names[@]}" ]; then
    echo "tour: log:" >&2
    cat "$out/Error Log.txt" >&2
    exit 1
fi
