#!/usr/bin/env bash
# Fuzzes the layer's GL entry points with libFuzzer (address and undefined-behaviour sanitizers):
# each input becomes a sequence of NV and related GL calls on fresh contexts of a private Xvfb
# (tests/fuzz/nvemu_api/api_calls.cpp), every error checked against the ones the extensions'
# specifications list for that call.
#
# Usage: scripts/fuzz_api.sh [SECONDS] [JOBS]    (default 60 seconds, 1 job)
#
# Builds fuzz_nvemu_api with clang in build-fuzz-api (FUZZ=ON; BUILD_DIR to change it), then runs
# it for SECONDS on a working corpus in that folder, seeded from the checked-in corpus. Findings
# (crash-*, with the call and the error on standard error) go to its findings/ folder;
# NVEMU_API_FUZZ_TRACE=1 with a finding as the only argument of the binary prints every call it
# makes. Prints libFuzzer's final figures (executions, executions per second); the exit status is
# non-zero when a job found something.
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
seconds=${1:-60}
jobs=${2:-1}
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-fuzz-api}
cmake -S . -B "$build_dir" -DFUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target fuzz_nvemu_api -j 8 >/dev/null
corpus="$build_dir/corpus-api"
findings="$build_dir/findings"
mkdir -p "$corpus" "$findings"
# The host driver's own leaks are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/gl/nvemu_vertex/host_driver.supp:use_tls=0"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_odr_violation=0"
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
source_dir=$PWD
status=0
# From the build folder, where libFuzzer writes the jobs' logs (fuzz-N.log).
(cd "$build_dir" && "$source_dir/scripts/with_xvfb.sh" ./bin/fuzz_nvemu_api \
    -max_total_time="$seconds" -timeout=20 -max_len=2048 -rss_limit_mb=4096 -print_final_stats=1 \
    "${parallel[@]}" -artifact_prefix=findings/ corpus-api "$source_dir/tests/fuzz/nvemu_api/corpus") \
    >"$build_dir/fuzz-api.log" 2>&1 || status=$?
grep -hE 'stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|nvemu api fuzz:|ERROR: ' \
    "$build_dir/fuzz-api.log" "$build_dir"/fuzz-[0-9]*.log 2>/dev/null || true
exit $status
