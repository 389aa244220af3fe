#!/usr/bin/env bash
# Frames per second of the Windows demo under Wine on the Windows layer (opengl32.dll beside it)
# against the Linux layer (through nvemu-run), each run a fresh process, the two alternated, from
# Wine's own frame counter (WINEDEBUG=+fps, one line a second): per run the median of its
# seconds after the first two, then per side the median and range of the runs, and the load
# average before and after.
# Usage: scripts/bench_windows.sh [RUNS] [SECONDS] [--32]   (default 5 runs of 12 s)
# Needs the builds scripts/run_windows.sh makes (build-windows/ or build-windows-32/, build/) and an
# X display (scripts/with_xvfb.sh gives a private one).
set -euo pipefail
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    exit 0
fi
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
seconds=${2:-12}
bits=()
[ "${3:-}" = --32 ] && bits=(--32)
[ -n "${DISPLAY:-}" ] || { echo "no X display; try: $(dirname "$0")/with_xvfb.sh $0 $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$root/assets/decal.tga" "$root/assets/vertex program.txt" "$scratch/"

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "none"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One run: the demo for `seconds`, then the median of its per-second rates after the first two.
run() { # LAYER
    (cd "$scratch" && WINEDEBUG=+fps exec "$root/scripts/run_windows.sh" --here "--$1-layer" \
        "${bits[@]}" >/dev/null 2>"$scratch/fps") &
    sleep "$seconds"
    # Every process of the prefix, the demo among them.
    wineserver -k >/dev/null 2>&1 || true
    wait || true
    { grep -o 'approx [0-9.]*fps' "$scratch/fps" || true; } | tr -dc '0-9.\n' | tail -n +3 | median
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 1; i <= runs; i++)); do
    for layer in windows linux; do
        rate=$(run "$layer")
        echo "run $i $layer layer: $rate frames per second"
        echo "$rate" >>"$scratch/$layer"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for layer in windows linux; do
    echo "$layer layer: median $(median <"$scratch/$layer"), range $(sort -g "$scratch/$layer" | head -1) to $(sort -g "$scratch/$layer" | tail -1)"
done
paste "$scratch/windows" "$scratch/linux" | awk '{print $1 / $2}' >"$scratch/ratio"
echo "windows / linux per run: median $(median <"$scratch/ratio"), range $(sort -g "$scratch/ratio" | head -1) to $(sort -g "$scratch/ratio" | tail -1)"
