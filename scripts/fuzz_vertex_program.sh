#!/usr/bin/env bash
# Fuzzes the NV vertex program parser, its ARB translation and the state program interpreter
# with libFuzzer (address and undefined-behaviour sanitizers) for a bounded time.
#
# Usage: scripts/fuzz_vertex_program.sh [SECONDS]    (default 60)
#
# Builds tests/fuzz/nvemu_vertex_program with clang in build-fuzz-vp (CMake option FUZZ=ON),
# then runs it on a working corpus in build-fuzz-vp/corpus-vp, seeded from the checked-in
# corpus. Crashing inputs are left in build-fuzz-vp/ as crash-*; the exit status is libFuzzer's
# (non-zero when it found a fault).
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
seconds=${1:-60}
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz-vp}
cmake -S . -B "$build_dir" -DFUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target fuzz_vertex_program -j "$(nproc)"
corpus="$build_dir/corpus-vp"
mkdir -p "$corpus"
cp -n tests/fuzz/nvemu_vertex_program/corpus/* "$corpus"/ 2>/dev/null || true
cd "$build_dir"
exec ./bin/fuzz_vertex_program -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    "corpus-vp"
