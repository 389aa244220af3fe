#!/usr/bin/env bash
# The cost of one small draw (bench/draw_cost.cpp): NV vertex program, texture shader and
# register combiners through the layer (draw_cost_layer --programs nv) against the same math in
# hand-written ARB programs on the host alone (draw_cost --programs arb), N draws a frame, with
# nothing, a constant colour or unit 0's texture binding changed between draws, from arrays and
# in immediate mode. First both sides' pictures are compared (they must be the same bytes).
#
# Usage: scripts/bench_draws.sh [-j JOBS] [--size S] [DRAWS ...]    counted (default 1000 draws a frame)
#        scripts/bench_draws.sh --time [--repeats R] [--size S] [DRAWS ...]
#                                                    timed, at 2 threads and all cores
#   --layer-from DIR: the NV side runs with the layer of the build folder DIR (another version)
#
# Each draw is an S x S pixel quad (default 16). Counted: each side under callgrind with llvmpipe
# shading on the calling thread, after 8 frames (the host compiles a variant of its own in the
# first few), once for 4 frames and once for 4 + F (F = 20,000 / N, 2 to 20); the difference
# over F is one steady frame. The host's cost per draw is the
# ARB frame's growth from 1 draw to N, over N - 1; the layer's extra per draw is the NV frame less
# the ARB frame, over N (so it includes whatever the layer adds per frame), and of that the
# layer's own code is what the functions of libnvemu.so execute themselves (the rest is the
# host's: the host calls the layer makes and the cost of its generated programs). Timed: fresh
# processes alternated, R repeats (default 5) of 200 frames after 20, medians and ranges of the
# ratios per repeat, the load average beside. BUILD_DIR (default build-count) is a
# RelWithDebInfo build folder.
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
# Everything runs on one private Xvfb.
if [ -z "${BENCH_DRAWS_ON_XVFB:-}" ]; then
    BENCH_DRAWS_ON_XVFB=1 exec scripts/with_xvfb.sh bash scripts/bench_draws.sh "$@"
fi
jobs=8
mode=count
repeats=5
size=16
layer_lib=
while [ $# -gt 0 ]; do
    case $1 in
    -j) jobs=$2; shift 2 ;;
    --time) mode=time; shift ;;
    --repeats) repeats=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --layer-from) layer_lib=$(cd "$2/lib" && pwd); shift 2 ;;
    *) break ;;
    esac
done
draws=("$@")
[ ${#draws[@]} -gt 0 ] || draws=(1000)
build_dir=${BUILD_DIR:-build-count}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" -j "$jobs" --target draw_cost draw_cost_layer >/dev/null
bin=$(cd "$build_dir/bin" && pwd)
work=$(mktemp -d /tmp/bench-draws-XXXXXX)
trap 'rm -rf "$work"' EXIT
export bin work repeats size layer_lib

# side -> the program and its --programs value
program() {
    if [ "$1" = nv ]; then echo "$bin/draw_cost_layer --programs nv --size $size"
    else echo "$bin/draw_cost --programs arb --size $size"; fi
}
export -f program

# One callgrind run: side draws change vertices frames -> its total instructions in a file.
count() {
    local out=$work/$1.$2.$3.$4.$5
    [ "$1" = nv ] && [ -n "$layer_lib" ] && export LD_LIBRARY_PATH=$layer_lib
    LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true valgrind --tool=callgrind \
        --callgrind-out-file="$out.cg" $(program "$1") --draws "$2" --change "$3" \
        --vertices "$4" --warmup 8 --frames "$5" >"$out.log" 2>&1 || {
        echo "bench_draws: $* failed" >&2
        tail -5 "$out.log" >&2
        return 1
    }
    awk '/^(summary|totals):/ {print $2; exit}' "$out.cg" >"$out.total"
    # The layer's own instructions: the functions of libnvemu.so, without the host's they call.
    callgrind_annotate --threshold=100 "$out.cg" 2>/dev/null |
        awk '/libnvemu\.so[.0-9]*\]$/ {gsub(",", "", $1); own += $1} END {print own + 0}' >"$out.own"
    rm -f "$out.cg"
}
export -f count

# One timed run: side draws change vertices -> "fps cpu_ms" on stdout.
timed() (
    [ "$1" = nv ] && [ -n "$layer_lib" ] && export LD_LIBRARY_PATH=$layer_lib
    $(program "$1") --draws "$2" --change "$3" --vertices "$4" --warmup 20 --frames 200 --time |
        awk '/^draw_cost: fps/ {print $3, $5}'
)

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${draws[@]}"; do
    LD_LIBRARY_PATH=$layer_lib bench/draw_cost_pictures.sh "$bin/draw_cost" "$bin/draw_cost_layer" "$n" "$size"
done
echo "pictures: the same bytes on both sides"

# The frames counted at N draws: 20 (20,000 draws at 1,000 a frame), at least 2.
span() { local d=$((20000 / $1)); [ $d -gt 20 ] && d=20; [ $d -lt 2 ] && d=2; echo $d; }

if [ "$mode" = count ]; then
    runs=()
    for n in 1 "${draws[@]}"; do
        for vertices in arrays immediate; do
            for change in none constant binding; do
                for side in nv arb; do
                    for frames in 4 $((4 + $(span "$n"))); do
                        runs+=("$side $n $change $vertices $frames")
                    done
                done
            done
        done
    done
    printf '%s\n' "${runs[@]}" | sort -u >"$work/runs"
    xargs -P "$jobs" -L 1 bash -c 'count "$@"' _ <"$work/runs"
    frame() { local d; d=$(span "$2")
        awk -v a="$(cat "$work/$1.$2.$3.$4.$((4 + d)).${5:-total}")" -v b="$(cat "$work/$1.$2.$3.$4.4.${5:-total}")" \
        -v d="$d" 'BEGIN {printf "%.0f", (a - b) / d}'; }
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| quad | draws a frame | vertices | change per draw | host per draw | layer's extra per draw | extra / host | of which the layer's own code |"
    echo "|---|---|---|---|---|---|---|---|"
    for n in "${draws[@]}"; do
        for vertices in arrays immediate; do
            for change in none constant binding; do
                awk -v s="$size" -v n="$n" -v v="$vertices" -v c="$change" \
                    -v nv="$(frame nv "$n" $change $vertices)" -v arb="$(frame arb "$n" $change $vertices)" \
                    -v arb1="$(frame arb 1 $change $vertices)" \
                    -v own="$(frame nv "$n" $change $vertices own)" 'BEGIN {
                    host = n > 1 ? (arb - arb1) / (n - 1) : arb
                    extra = (nv - arb) / n
                    printf "| %d x %d | %d | %s | %s | %.0f | %.0f | %.1f %% | %.0f |\n", s, s, n, v, c, host, extra, 100 * extra / host, own / n }'
            done
        done
    done
    exit 0
fi

# Timed: at 2 threads and at all cores, the sides alternated in fresh processes.
median_range() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f (%.3f-%.3f)", m, v[1], v[NR]}'; }
echo
echo "| quad | threads | draws a frame | vertices | change per draw | fps NV / ARB | CPU per frame ARB / NV |"
echo "|---|---|---|---|---|---|---|"
for threads in 2 "$(nproc)"; do
    for n in "${draws[@]}"; do
        for vertices in arrays immediate; do
            for change in none constant binding; do
                : >"$work/fps" && : >"$work/cpu"
                for ((r = 0; r < repeats; ++r)); do
                    read -r fps_nv cpu_nv < <(LP_NUM_THREADS=$threads timed nv "$n" $change $vertices)
                    read -r fps_arb cpu_arb < <(LP_NUM_THREADS=$threads timed arb "$n" $change $vertices)
                    awk -v a="$fps_nv" -v b="$fps_arb" 'BEGIN {print a / b}' >>"$work/fps"
                    awk -v a="$cpu_arb" -v b="$cpu_nv" 'BEGIN {print a / b}' >>"$work/cpu"
                done
                echo "| $size x $size | $threads | $n | $vertices | $change | $(median_range <"$work/fps") | $(median_range <"$work/cpu") |"
            done
        done
    done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
