#!/usr/bin/env bash
# scripts/run_windows.sh before it runs anything: without a display it stops at once, before any
# build or prefix, and its hint names the runner beside the script as it was called; --help and
# an unknown argument.
# Usage: run_windows_script_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Called from the source folder and from a folder below another, with each mode that runs.
mkdir -p "$scratch/deep/er"
while IFS='|' read -r directory script arguments expected_hint; do
    output=$(cd "$directory" && env -u DISPLAY WINDOWS_BUILD_DIR="$scratch/build" \
        WINEPREFIX="$scratch/prefix" BUILD_DIR="$scratch/linux" $script $arguments 2>&1)
    status=$?
    [ "$status" = 1 ] || fail "$script $arguments in $directory: exit $status, not 1"
    [[ $output == *"try: $expected_hint"* ]] || fail "$script $arguments: hint is '$output'"
    for made in build prefix linux; do
        [ ! -e "$scratch/$made" ] || fail "$script $arguments made $made before finding no display"
    done
done <<EOF
$source_dir|scripts/run_windows.sh||scripts/with_xvfb.sh scripts/run_windows.sh
$source_dir|scripts/run_windows.sh|--without-layer --32|scripts/with_xvfb.sh scripts/run_windows.sh --without-layer --32
$scratch/deep/er|$source_dir/scripts/run_windows.sh|--here|$source_dir/scripts/with_xvfb.sh $source_dir/scripts/run_windows.sh --here
EOF

help=$("$source_dir/scripts/run_windows.sh" --help)
[ $? = 0 ] || fail "--help did not exit 0"
for option in --linux-layer --without-layer --32 --here --prefix-only; do
    [[ $help == *"$option"* ]] || fail "--help does not name $option"
done
"$source_dir/scripts/run_windows.sh" --no-such-option >/dev/null 2>&1
[ $? = 2 ] || fail "an unknown argument did not exit 2"

[ "$failures" = 0 ] && echo "all cases passed"
exit $((failures > 0))
