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
# corpus size) are printed at the end. Last, each corpus is replayed through a build of the
# readers with MemorySanitizer (build-fuzz/image_replay), which reports any picture
# that holds uninitialised bytes. The readers echo their error lines to standard output,
# which the runs discard (-close_fd_mask=1); the targets work in a temporary directory of
# their own, where the readers write their log. Exits non-zero if any target reported a finding.
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=$PWD/build-fuzz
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
        "$corpus" "$PWD/tests/fuzz/image_$kind/seeds" >"$log" 2>&1; then
        echo "   FINDING: see $log and $findings/"
        status=1
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs' "$log" | sed 's/^/   /' || true
done
replay=$build/image_replay
clang++ -std=c++17 -O1 -g -fsanitize=memory -fsanitize-memory-track-origins \
    -Iframework/image -Iframework/log -Itests/fuzz/image_common \
    tests/fuzz/image_common/replay_main.cpp framework/image/*.cpp framework/log/log.cpp -o "$replay"
for kind in tga bmp pcx; do
    echo "== memory sanitizer replay: $kind"
    if ! "$replay" "$kind" "$build/corpus/fuzz_image_$kind" "$PWD/tests/fuzz/image_$kind/seeds" \
        >/dev/null 2>"$build/logs/replay_$kind.log"; then
        echo "   FINDING: see $build/logs/replay_$kind.log"
        status=1
    fi
    tail -1 "$build/logs/replay_$kind.log" | sed 's/^/   /'
done
exit $status
