#!/usr/bin/env bash
# Runs what the README shows, as a user would, from the top of the tree:
#   blocks   every command of a fenced sh block in any tracked *.md file; a command without a
#            runner below fails, so a renamed or added command cannot go untested
#   help     every script of scripts/ answers --help with its usage on standard output and 0
#   scripts  the main path of each script that no block shows
# Long commands run with fewer repeats, frames or seconds than a user would give them; builds of
# the demo alone and the sanitized trees go into BUILD_DIR/readme, the rest reuses BUILD_DIR.
#
# Usage: readme_commands.sh blocks|help|scripts SOURCE_DIR BUILD_DIR
set -euo pipefail
part=$1
source_dir=$(realpath "$2")
build=$(realpath "$3")
scratch=$build/readme
cd "$source_dir"
mkdir -p "$scratch"
export JOBS=8 CMAKE_BUILD_PARALLEL_LEVEL=8
failures=0
# Folders of links for commands that name build/ or run/: outside the tree, since a link back
# into it would make a loop for whatever walks the tree.
views=$(mktemp -d)
trap 'rm -rf "$views"' EXIT

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Runs "$@" (on the current display) until its window "Project Template" appears, then holds
# Escape until it exits: its exit code, or 124 when no window came or it did not quit.
until_escape() {
    local seconds=$1
    shift
    "$@" &
    local pid=$! code=0
    local window
    if window=$(timeout "$seconds" xdotool search --sync --name '^Project Template$' | head -n 1); then
        sleep 1
        # No window manager gives it the focus.
        xdotool windowfocus "$window" 2>/dev/null || true
        xdotool keydown Escape
        for _ in $(seq 1 300); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        xdotool keyup Escape
    fi
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return 124
    fi
    wait "$pid" || code=$?
    return "$code"
}
export -f until_escape

# Runs a command line (a string) with its output in the test's log; true on status 0.
check() {
    local what=$1
    shift
    echo "--- $what"
    if "$@"; then
        echo "--- ok: $what"
    else
        fail "$what (status $?)"
    fi
}

on_display() { "$source_dir/scripts/with_xvfb.sh" "$@"; }

# The demo's build of run.sh and tour.sh, and their working directory.
demo_build=$scratch/demo
run_dir=$scratch/run

run_demo() {
    # From nothing, so that what the build holds afterwards is what run.sh built.
    rm -rf "$demo_build"
    mkdir -p "$run_dir"
    # A stale copy of an asset, older than assets/: it must be copied again.
    echo stale >"$run_dir/decal.tga"
    touch -d 2000-01-01 "$run_dir/decal.tga"
    BUILD_DIR=$demo_build RUN_DIR=$run_dir on_display bash -c 'until_escape 300 bash scripts/run.sh' &&
        cmp assets/decal.tga "$run_dir/decal.tga" &&
        [ "$(tail -n 1 "$run_dir/Error Log.txt")" = "<-> Exiting..." ] &&
        grep -q '^BUILD_TESTING:BOOL=OFF' "$demo_build/CMakeCache.txt" &&
        [ -x "$demo_build/bin/attenuation" ] && [ -f "$demo_build/lib/libnvemu.so" ] &&
        ! ls "$demo_build/bin" | grep -q -e test -e imgtool -e bench || return 1
    # Without a display: the demo's cause and the tour's name.
    local out status=0
    out=$(env -u DISPLAY BUILD_DIR=$demo_build RUN_DIR=$run_dir bash scripts/run.sh 2>&1) || status=$?
    echo "$out"
    [ "$status" -eq 1 ] && grep -q 'No X display: DISPLAY is not set' <<<"$out" &&
        grep -q 'scripts/tour.sh' <<<"$out"
}

run_tests() {
    local out
    out=$(BUILD_DIR=$build bash scripts/test.sh -R '^build\.programs_export_no_data' 2>&1) || return 1
    echo "$out" | tail -n 5
    grep -q '100% tests passed, 0 tests failed out of 1' <<<"$out"
}

have_mingw() {
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || command -v x86_64-w64-mingw32-g++ >/dev/null
}

windows_command() {
    if ! have_mingw; then
        echo "skipped: no mingw-w64 (scripts/install_deps.sh tests installs it)"
        return 0
    fi
    eval "$1"
}

run_windows() {
    if ! have_mingw || ! command -v wine >/dev/null; then
        echo "skipped: no mingw-w64 or Wine"
        return 0
    fi
    local log=$source_dir/run-windows/Error\ Log.txt
    export WINEPREFIX=$build/wine-prefix BUILD_DIR=$build
    if [ "$1" = layer ]; then
        on_display bash -c 'until_escape 300 bash scripts/run_windows.sh "$@"' _ "${@:2}" &&
            grep -q '^<-> OpenGL Initiation Successful' "$log"
    else
        on_display timeout 300 bash scripts/run_windows.sh --without-layer &&
            [ "$(tail -n 1 "$log" | tr -d '\r')" = "<!> Demo Initiation failed" ]
    fi
}

# The benchmark with its README arguments and then fewer of everything.
bench() {
    local out
    out=$(BUILD_DIR=$build bash scripts/bench.sh "$@" --repeats 1 --frames 10 --warmup 2 \
        --attribute 1 2>&1) || { echo "$out"; return 1; }
    echo "$out" | tail -n 8
    [ "$(grep -c 'per frame in steady state' <<<"$out")" -eq 2 ]
}

bench_count() {
    local out
    out=$(BUILD_DIR=$build bash scripts/bench_count.sh -j 8 1 2>&1) || { echo "$out"; return 1; }
    echo "$out"
    grep -q '^| pass-through | [0-9]' <<<"$out"
}

soak() {
    BUILD_DIR=$scratch/asan bash scripts/soak.sh 8 1
}

glyph_cost() {
    local out
    out=$(BUILD_DIR=$build bash scripts/glyph_cost.sh 5 2>&1) || { echo "$out"; return 1; }
    echo "$out"
    grep -q '^first  *5 ' <<<"$out"
}

# The README's ways to look at a screenshot, run as written in a folder whose build/ and run/ are
# the demo's build and working directory above. Each must give the same upright picture without
# alpha as the one before it.
view_screenshot() {
    [ -f "$run_dir/screen000.tga" ] || make_screenshot || return 1
    local view=$views/view
    mkdir -p "$view"
    ln -sfn "$demo_build" "$view/build"
    ln -sfn "$run_dir" "$view/run"
    (cd "$view" && rm -f screen000.png && eval "$1") || return 1
    [ "$(identify -format '%w %h %[channels]' "$view/screen000.png")" = "640 480 srgb" ] || return 1
    convert "$view/screen000.png" -depth 8 rgb:"$view/this.rgb"
    # The picture's top row is the file's last.
    convert "$run_dir/screen000.tga" -flip -alpha off -depth 8 rgb:"$view/expected.rgb"
    cmp "$view/this.rgb" "$view/expected.rgb"
}

make_screenshot() {
    BUILD_DIR=$demo_build RUN_DIR=$run_dir on_display bash -c '
        bash scripts/run.sh & pid=$!
        timeout 120 xdotool search --sync --name "^Project Template$" >/dev/null || exit 1
        sleep 1
        xdotool keydown F1; sleep 0.3; xdotool keyup F1; sleep 0.5
        xdotool keydown Escape; wait $pid; xdotool keyup Escape'
    [ -f "$run_dir/screen000.tga" ]
}

# A folder whose build/ is the tree under test, for commands that name build/ (it may not be the
# source tree's own).
build_view() {
    local view=$views/build-view
    mkdir -p "$view"
    ln -sfn "$build" "$view/build"
    echo "$view"
}

# The install into a prefix under a home of the test's own, and the installed demo's --help.
install_to_prefix() {
    local view home
    view=$(build_view)
    home=$scratch/home
    rm -rf "$home"
    (cd "$view" && HOME=$home eval "$1") &&
        HOME=$home "$home/.local/bin/attenuation" --help | grep -q '^Usage: attenuation' &&
        [ -x "$home/.local/bin/nvemu-run" ]
}

make_package() {
    local view
    view=$(build_view)
    rm -f "$build"/attenuation_*.deb
    (cd "$view" && eval "$1") && ls "$build"/attenuation_*_*.deb
}

# Installing the package for real would change the machine for everyone on it; apt is asked to
# plan the install (the package reads and its dependencies resolve) and installs nothing. The
# package's files are run from an unpacked root by tests/e2e/package.
install_package() {
    local view command=$1
    view=$(build_view)
    [ "$(id -u)" -eq 0 ] && command=${command#sudo }
    command=${command/ install / install --dry-run }
    echo "as a dry run: $command"
    (cd "$view" && eval "$command")
}

# Each command of a README block, by its text: how it runs here.
run_block_command() {
    local command=$1
    case $command in
    'bash scripts/run.sh') run_demo ;;
    'bash scripts/test.sh') run_tests ;;
    'cmake -S . -B build-windows'* | 'cmake --build build-windows'*) windows_command "$command" ;;
    'bash scripts/run_windows.sh') run_windows layer ;;
    'bash scripts/run_windows.sh --windows-layer') run_windows layer --windows-layer ;;
    'bash scripts/run_windows.sh --without-layer') run_windows none ;;
    'bash scripts/bench.sh'*) bench ${command#bash scripts/bench.sh} ;;
    'bash scripts/bench_count.sh') bench_count ;;
    'bash scripts/soak.sh [SECONDS] [SEED]') soak ;;
    'bash scripts/glyph_cost.sh [LENGTHS...]') glyph_cost ;;
    'bash scripts/bench_draws.sh [DRAWS...]') BUILD_DIR=$build bash scripts/bench_draws.sh --size 4 10 ;;
    'bash scripts/bench_draws.sh --time') BUILD_DIR=$build bash scripts/bench_draws.sh --time --repeats 1 --size 4 10 ;;
    'scripts/build.sh imgtool') BUILD_DIR=$demo_build scripts/build.sh imgtool ;;
    'cmake --install build --prefix "$HOME/.local"') install_to_prefix "$command" ;;
    '(cd build && cpack -G DEB)') make_package "$command" ;;
    'sudo apt install ./build/attenuation_'*'.deb') install_package "$command" ;;
    'build/bin/imgtool topng '* | 'convert '*'.tga '*) view_screenshot "$command" ;;
    *)
        echo "no runner for this command: add one to $0"
        return 1
        ;;
    esac
}

# The commands of the fenced sh blocks, one a line: comment lines and trailing comments dropped.
block_commands() {
    git ls-files '*.md' | while read -r file; do
        awk '/^```sh[ \t]*$/ { inside = 1; next }
             /^```/ { inside = 0; next }
             inside && !/^[ \t]*#/ && !/^[ \t]*$/ {
                 sub(/[ \t]+#.*$/, ""); print }' "$file"
    done
}

case $part in
blocks)
    mapfile -t commands < <(block_commands)
    [ ${#commands[@]} -gt 0 ] || fail "no command found in the README's sh blocks"
    for command in "${commands[@]}"; do
        check "$command" run_block_command "$command"
    done
    ;;
help)
    for script in scripts/*.sh; do
        # A script that does not know --help would start its real work: it gets 30 s.
        out=$(timeout 30 bash "$script" --help 2>/dev/null) && status=0 || status=$?
        if [ "$status" -ne 0 ] || ! grep -q '^Usage: ' <<<"$out"; then
            fail "$script --help: status $status, no 'Usage: ' line on standard output"
        else
            echo "ok: $script --help"
        fi
    done
    ;;
scripts)
    tracked_before=$(git status --porcelain)
    check "scripts/tour.sh" bash -c '
        rm -rf "$1/tour" && BUILD_DIR=$2 RUN_DIR=$1 bash scripts/tour.sh &&
            [ "$(ls "$1/tour"/*.png | wc -l)" -eq 7 ] && [ -f "$1/tour/Error Log.txt" ]' _ \
        "$run_dir" "$demo_build"
    [ "$(git status --porcelain)" = "$tracked_before" ] ||
        fail "scripts/tour.sh changed what git tracks: $(git status --porcelain)"
    check "scripts/with_xvfb.sh" bash -c \
        '[[ "$(scripts/with_xvfb.sh sh -c "echo \$DISPLAY")" =~ ^:[0-9]+$ ]]'
    check "scripts/install_deps.sh demo tour tests" scripts/install_deps.sh demo tour tests
    check "scripts/install_deps.sh refuses an unknown group" bash -c \
        'scripts/install_deps.sh nonsense 2>/dev/null; [ $? -eq 2 ]'
    check "scripts/build.sh imgtool" env BUILD_DIR="$demo_build" scripts/build.sh imgtool
    check "scripts/test_sanitized.sh" env BUILD_DIR="$scratch/asan" BUILD_TARGETS=log_unit_tests \
        bash scripts/test_sanitized.sh -R '^Log'
    check "scripts/stress_threads.sh 2 2" env BUILD_DIR="$build" bash scripts/stress_threads.sh 2 2
    check "scripts/test_threads.sh" env BUILD_DIR="$scratch/tsan" bash scripts/test_threads.sh
    check "scripts/peers.sh quick" env BUILD_DIR="$build" bash scripts/peers.sh quick
    check "scripts/bench_program_cache.sh 50" env BUILD_DIR="$build" bash scripts/bench_program_cache.sh 50
    if have_mingw && command -v wine >/dev/null; then
        check "scripts/bench_windows.sh 1 4" env BUILD_DIR="$build" WINEPREFIX="$build/wine-prefix" \
            "$source_dir/scripts/with_xvfb.sh" bash scripts/bench_windows.sh 1 4
    fi
    check "scripts/fuzz_api.sh 2" bash scripts/fuzz_api.sh 2
    check "scripts/fuzz_images.sh 2" bash scripts/fuzz_images.sh 2
    check "scripts/fuzz_vertex_program.sh 2" env FUZZ_BUILD_DIR="$scratch/fuzz-vp" \
        bash scripts/fuzz_vertex_program.sh 2
    ;;
*)
    echo "usage: $0 blocks|help|scripts SOURCE_DIR BUILD_DIR" >&2
    exit 2
    ;;
esac

echo
if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
