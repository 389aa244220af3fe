#!/usr/bin/env bash
# Counts instructions instead of timing, for a machine whose load moves the timed figures more
# than the gaps they measure. Each side runs under callgrind with llvmpipe shading on the calling
# thread, once for 10 and once for 40 timed frames of one technique; the difference over 30 is one
# steady frame. Also with the glyph strings dropped (--text none), and the start-up (the 10-frame
# run less its 15 frames). Prints millions of instructions per frame.
#
# Usage: scripts/bench_count.sh [-j JOBS] [TECHNIQUE ...]    (techniques 0 to 3, default all)
# BUILD_DIR (default build-count) is the build folder, a RelWithDebInfo build.
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
jobs=8
if [ "${1:-}" = "-j" ]; then
    jobs=$2
    shift 2
fi
techniques=("$@")
[ ${#techniques[@]} -gt 0 ] || techniques=(0 1 2 3)
build_dir=${BUILD_DIR:-build-count}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc)" --target attenuation_direct attenuation_bench_demo >/dev/null
bin=$(cd "$build_dir/bin" && pwd)

work=$(mktemp -d /tmp/bench-count-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp assets/decal.tga "assets/vertex program.txt" "$work/"

# One callgrind run: side technique text frames -> the total instruction count on stdout.
count() {
    local side=$1 technique=$2 text=$3 frames=$4
    local program=$bin/attenuation_bench_demo
    [ "$side" = direct ] && program=$bin/attenuation_direct
    local out=$work/$side.$technique.$text.$frames
    mkdir -p "$out.d"
    cp "$work/decal.tga" "$work/vertex program.txt" "$out.d/"
    (cd "$out.d" && LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true \
        valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$program" --only "$technique" \
        --warmup 5 --attribute 0 --revisit 0 --frames "$frames" --text "$text" \
        >"$out.log" 2>&1) || {
        echo "bench_count: $side technique $technique text $text frames $frames failed" >&2
        tail -5 "$out.log" >&2
        return 1
    }
    awk '/^(summary|totals):/ {print $2; exit}' "$out.cg" >"$out.total"
}
export -f count
export bin work

runs=()
for technique in "${techniques[@]}"; do
    for side in demo direct; do
        for text in atlas none; do
            for frames in 10 40; do
                runs+=("$side $technique $text $frames")
            done
        done
    done
done
# The pointer rests on the window, as in scripts/bench.sh.
printf '%s\n' "${runs[@]}" >"$work/runs"
scripts/with_xvfb.sh bash -c 'xdotool mousemove 320 240 || echo "bench_count: pointer not moved" >&2
    xargs -P "$0" -L 1 bash -c '"'"'count "$@"'"'"' _ <"$1"' "$jobs" "$work/runs"

total() { cat "$work/$1.$2.$3.$4.total"; }
per_frame() { awk -v a="$(total "$1" "$2" "$3" 40)" -v b="$(total "$1" "$2" "$3" 10)" \
    'BEGIN {printf "%.2f", (a - b) / 30 / 1e6}'; }
start_up() { awk -v t="$(total "$1" "$2" atlas 10)" -v f="$(per_frame "$1" "$2" atlas)" \
    'BEGIN {printf "%.1f", t / 1e6 - 15 * f}'; }
names=("texture" "pass-through" "3D texture" "gaussian")

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| technique | demo | direct | direct / demo | demo without text | direct without text | text's share of the demo's frame | start-up, demo / direct |"
echo "|---|---|---|---|---|---|---|---|"
for technique in "${techniques[@]}"; do
    demo=$(per_frame demo "$technique" atlas)
    direct=$(per_frame direct "$technique" atlas)
    demo_none=$(per_frame demo "$technique" none)
    direct_none=$(per_frame direct "$technique" none)
    demo_start=$(start_up demo "$technique")
    direct_start=$(start_up direct "$technique")
    awk -v n="${names[$technique]}" -v d="$demo" -v r="$direct" -v dn="$demo_none" \
        -v rn="$direct_none" -v ds="$demo_start" -v rs="$direct_start" 'BEGIN {
        printf "| %s | %.2f | %.2f | %.3f | %.2f | %.2f | %.1f %% | %.3f |\n",
               n, d, r, r / d, dn, rn, 100 * (d - dn) / d, ds / rs }'
done
