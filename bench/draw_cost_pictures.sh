#!/usr/bin/env bash
# Both sides of bench/draw_cost.cpp draw the same last frame, byte for byte, in every shape: the
# NV path through the layer (a stale constant, binding or fetch would show) against the host's
# own ARB programs. Needs an X display.
# Usage: bench/draw_cost_pictures.sh DRAW_COST DRAW_COST_LAYER [DRAWS] [SIZE]
set -euo pipefail
host=$1 layer=$2 draws=${3:-300} size=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for vertices in arrays immediate; do
    for change in none constant binding; do
        shape=(--draws "$draws" --size "$size" --change "$change" --vertices "$vertices" --frames 2)
        "$layer" --programs nv "${shape[@]}" --picture "$work/nv.ppm"
        "$host" --programs arb "${shape[@]}" --picture "$work/arb.ppm"
        if ! cmp -s "$work/nv.ppm" "$work/arb.ppm"; then
            echo "draw_cost: the pictures differ at $draws draws of $size x $size, $vertices, $change" >&2
            failed=1
        fi
    done
done
exit $failed
