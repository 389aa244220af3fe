#!/usr/bin/env bash
# The scripted tour: runs the built demo on a private Xvfb in a temporary working directory that
# holds the assets, drives it with real X input (keys 1 to 4 each followed by F1, a colour change
# with space, a left drag and a right drag, each followed by F1, then Escape), checks that it exits
# with code 0 and converts its screenshots to PNG.
#
# Usage: scripts/tour.sh [OUTPUT_DIR]      (default: tour/ at the repository root)
# The program is taken from ${BUILD_DIR:-build}/bin/attenuation; build it first (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/tour}
case "$out" in /*) ;; *) out=$PWD/$out ;; esac
bin=$root/${BUILD_DIR:-build}/bin/attenuation
[ -x "$bin" ] || { echo "tour: no program at $bin; build it first (scripts/build.sh)" >&2; exit 1; }

if [ -z "${TOUR_ON_XVFB:-}" ]; then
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

(cd "$work" && exec "$bin") >"$work/stdout.txt" 2>&1 &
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
cp "$work/Error Log.txt" "$out/Error Log.txt"
count=0
for i in "${!names[@]}"; do
    file=$(printf '%s/screen%03d.tga' "$work" "$i")
    if [ -f "$file" ]; then
        # Rows are stored bottom-up (the TGA says so); the frame leaves alpha 0 in most pixels,
        # so show the colours only.
        convert "$file" -auto-orient -alpha off "$out/${names[$i]}.png"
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
