#!/usr/bin/env bash
# The threaded test as many fresh processes, several at once on one private Xvfb: a race between
# threads that open and close their own X connections shows up in a few runs of a hundred, not in
# one. Builds nvemu_threads_test into build/ (or $BUILD_DIR) and fails if any run failed, naming
# each failure's first line. The host's shader cache stays on: without it every thread compiles
# for long enough that the threads' starts and ends no longer overlap.
#
# Usage: scripts/stress_threads.sh [RUNS] [AT_ONCE]     (default 400 runs, 4 at once)
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."

if [ -z "${STRESS_ON_XVFB:-}" ]; then
    build_dir=${BUILD_DIR:-build}
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
    cmake --build "$build_dir" -j "${JOBS:-6}" --target nvemu_threads_test
    STRESS_ON_XVFB=1 STRESS_BIN="$(realpath -m "$build_dir")/bin/nvemu_threads_test" \
        exec scripts/with_xvfb.sh "$0" "$@"
fi

runs=${1:-400}
at_once=${2:-4}
logs=$(mktemp -d /tmp/nvemu-stress-XXXXXX)
trap 'rm -rf "$logs"' EXIT

# One loop of runs; each failed run leaves its log behind.
run_loop() {
    local loop=$1 count=$2 i
    cd "$logs"
    for ((i = 1; i <= count; ++i)); do
        local log="$logs/$loop.$i.log"
        local status=0
        "$STRESS_BIN" >"$log" 2>&1 || status=$?
        if [ "$status" -eq 0 ]; then
            rm -f "$log"
        else
            echo "exit status $status" >>"$log"
        fi
    done
}

per_loop=$(((runs + at_once - 1) / at_once))
for ((loop = 1; loop <= at_once; ++loop)); do
    run_loop "$loop" "$per_loop" &
done
wait

failed=0
for log in "$logs"/*.log; do
    [ -e "$log" ] || continue
    failed=$((failed + 1))
    echo "failed ($(tail -n1 "$log")): $(grep -m1 -E 'corrupt|free\(\)|Failure' "$log" || true)"
done
echo "$failed of $((per_loop * at_once)) runs failed"
[ "$failed" -eq 0 ]
