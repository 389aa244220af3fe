#!/usr/bin/env bash
# Fuzzes the image readers (TGA, BMP, PCX) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
# Usage: scripts/fuzz_images.sh [SECONDS]
#   SECONDS   how long each of the three targets runs (default 60).
#
# Builds the targets fuzz_image_tga, fuzz_image_bmp and fuzz_image_pcx with clang in
# build-fuzz/ (CMake option FUZZ=ON), then runs each for SECONDS with its corpus in
# build-fuzz/corpus/<target>/, seeded from tests/fuzz/<target's folder>/seeds/ (small valid
# files written by ImageMagick). The corpora persist between runs; findings (crash-*, leak-*,
# timeout-*, oom-*) are written to build-fuzz/findings/<target>/. Each target's libFuzzer
# output goes to build-fuzz/logs/<target>.log, and its final figures (executions, coverage,
# corpus size) are printed at the end. The readers echo their error lines to standard output,
# which the runs discard (-close_fd_mask=1). Exits non-zero if any target reported a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_image_tga fuzz_image_bmp fuzz_image_pcx -j "$(nproc)" >/dev/null
status=0
for kind in tga bmp pcx; do
    target=fuzz_image_$kind
    corpus=$build/corpus/$target
    findings=$build/findings/$target
    log=$build/logs/$target.log
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    echo "== $target: ${seconds}s"
    if ! "$build/bin/$target" -max_total_time="$seconds" -close_fd_mask=1 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "tests/fuzz/image_$kind/seeds" >"$log" 2>&1; then
        echo "   FINDING: see $log and $findings/"
        status=1
    fi
    grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs' "$log" | sed 's/^/   /' || true
done
exit $status
