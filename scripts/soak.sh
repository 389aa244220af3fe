#!/usr/bin/env bash
# Soak: the demo built with the address and undefined-behaviour sanitizers (build-soak/), run on a
# private Xvfb in a temporary working directory holding the assets, for SECONDS (default 600)
# under random real input: keys 1 to 4 and space, F1 now and then, left and right drags. Then
# Escape. Fails unless the demo exits with 0, the sanitizers report nothing, the log holds no
# error line, standard output stays empty, each F1 press left one screenshot, and resident memory
# grows by less than 5 MB after the first minute.
#
# Usage: scripts/soak.sh [SECONDS] [SEED]
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."

if [ -z "${SOAK_ON_XVFB:-}" ]; then
    duration=${1:-600}
    build_dir=${BUILD_DIR:-build-soak}
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address,undefined \
            >/dev/null
    fi
    cmake --build "$build_dir" -j "$(nproc)" --target attenuation
    SOAK_ON_XVFB=1 SOAK_BIN="$(realpath -m "$build_dir")/bin/attenuation" exec scripts/with_xvfb.sh "$0" "$@"
fi

duration=${1:-600}
seed=${2:-$(date +%s)}
# As in test_sanitized.sh: the driver's shader-cache thread can crash LeakSanitizer's exit check.
export MESA_SHADER_CACHE_DISABLE=true
RANDOM=$seed
sample_every=5
settle=60
growth_limit_kb=$((5 * 1024))

work=$(mktemp -d /tmp/attenuation-soak-XXXXXX)
cp assets/decal.tga "assets/vertex program.txt" "$work/"
# Leaks that the host's libraries keep until exit are theirs, not the demo's.
cat >"$work/lsan.supp" <<'EOF'
leak:swrast_dri.so
leak:libgallium
leak:libGLX_mesa.so
leak:libGLdispatch.so
leak:libLLVM
leak:libX11.so
leak:libxcb.so
leak:libfontconfig.so
leak:libfreetype.so
leak:libexpat.so
EOF
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=99:quarantine_size_mb=16"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=98"

echo "soak: $duration s, seed $seed, working directory $work, display $DISPLAY"
(cd "$work" && exec "$SOAK_BIN" >"$work/stdout.txt" 2>"$work/stderr.txt") &
pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --name "^Project Template$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "soak: FAILED: the demo's window did not appear"
    cat "$work/stdout.txt" "$work/stderr.txt"
    kill "$pid" 2>/dev/null || true
    exit 1
fi
# Xvfb has no window manager: keyboard focus follows the pointer, so keep it inside the window.
geometry=$(xdotool getwindowgeometry "$window")
origin=$(echo "$geometry" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
read -r wx wy <<<"${origin:-0 0}"
xdotool mousemove $((wx + 320)) $((wy + 240))

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0; }

start=$(date +%s)
next_sample=$start
baseline=""
first_rss=""
max_after=0
last_rss=0
presses=0
f1_presses=0
drags=0
samples=0
while :; do
    now=$(date +%s)
    elapsed=$((now - start))
    [ "$elapsed" -ge "$duration" ] && break
    kill -0 "$pid" 2>/dev/null || break
    if [ "$now" -ge "$next_sample" ]; then
        rss=$(rss_kb)
        samples=$((samples + 1))
        last_rss=$rss
        [ -z "$first_rss" ] && first_rss=$rss
        if [ "$elapsed" -ge "$settle" ]; then
            [ -z "$baseline" ] && baseline=$rss
            [ "$rss" -gt "$max_after" ] && max_after=$rss
        fi
        next_sample=$((now + sample_every))
    fi
    choice=$((RANDOM % 100))
    if [ "$choice" -lt 40 ]; then
        xdotool key $((RANDOM % 4 + 1))
        presses=$((presses + 1))
    elif [ "$choice" -lt 60 ]; then
        xdotool key space
        presses=$((presses + 1))
    elif [ "$choice" -lt 62 ]; then
        # Held for longer than a frame: a key pressed and released within one pass of the message
        # pump is never seen set by the frame, as on Windows. Shorter than the auto-repeat delay.
        xdotool keydown F1
        sleep 0.25
        xdotool keyup F1
        f1_presses=$((f1_presses + 1))
    else
        button=$((RANDOM % 2 == 0 ? 1 : 3))
        x=$((wx + 120 + RANDOM % 400))
        y=$((wy + 100 + RANDOM % 280))
        dx=$((RANDOM % 41 - 20))
        dy=$((RANDOM % 41 - 20))
        xdotool mousemove "$x" "$y" mousedown "$button"
        for _ in 1 2 3 4 5; do
            xdotool mousemove_relative -- "$dx" "$dy"
            sleep 0.02
        done
        xdotool mouseup "$button"
        drags=$((drags + 1))
        xdotool mousemove $((wx + 320)) $((wy + 240))
    fi
    sleep 0.$((RANDOM % 3 + 1))
done
ran=$(($(date +%s) - start))

failures=()
if kill -0 "$pid" 2>/dev/null; then
    # Held until the demo has gone: a tap can fall between two slow frames and never be seen.
    xdotool mousemove $((wx + 320)) $((wy + 240)) keydown Escape
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    xdotool keyup Escape
    if kill -0 "$pid" 2>/dev/null; then
        failures+=("the demo did not quit on Escape")
        kill "$pid" 2>/dev/null || true
    fi
else
    failures+=("the demo ended before the soak did, after $ran s")
fi
set +e
wait "$pid"
code=$?
set -e

[ "$code" -eq 0 ] || failures+=("exit code $code")
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer" \
    "$work/stderr.txt"; then
    failures+=("the sanitizers reported (see $work/stderr.txt)")
fi
if grep -q '^<!> ' "$work/Error Log.txt" 2>/dev/null; then
    failures+=("the log holds error lines")
fi
[ -s "$work/stdout.txt" ] && failures+=("standard output is not empty")
shots=$(find "$work" -maxdepth 1 -name 'screen*.tga' | wc -l)
[ "$shots" -eq "$f1_presses" ] || failures+=("$f1_presses F1 presses left $shots screenshots")
growth="not measured (the run was shorter than the first minute)"
if [ -n "$baseline" ]; then
    growth=$((max_after - baseline))
    [ "$growth" -lt "$growth_limit_kb" ] || failures+=("resident memory grew by $growth kB after the first minute")
    growth="$growth kB"
fi

echo "soak: ran $ran s: $presses key presses, $f1_presses F1 presses ($shots screenshots), $drags drags"
echo "soak: resident memory: first sample ${first_rss:-?} kB, at ${settle} s ${baseline:-?} kB," \
    "largest after that $max_after kB, last $last_rss kB: growth after the first minute $growth" \
    "($samples samples every $sample_every s)"
echo "soak: exit code $code; stderr $(wc -l <"$work/stderr.txt") lines; log $(grep -c '' "$work/Error Log.txt" 2>/dev/null || echo 0) lines"
if [ -s "$work/stderr.txt" ]; then
    echo "soak: standard error:"
    head -n 40 "$work/stderr.txt"
fi
if [ ${#failures[@]} -gt 0 ]; then
    for failure in "${failures[@]}"; do echo "soak: FAILED: $failure"; done
    echo "soak: kept $work"
    exit 1
fi
echo "soak: passed"
rm -rf "$work"
