#!/bin/sh
# nvemu-run's command line as its peers have it: a usage on stdout, --version, --, clear
# messages with the conventional exit statuses for programs it cannot run and for a broken
# install. Every row runs the launcher and expects an exit status, a pattern on one stream and
# nothing on the other. No display is needed: no row's program uses GL.
# Usage: command_line.sh NVEMU_RUN VERSION BUILD_DIR
set -u
launcher=$1
version=$2
build_dir=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# row NAME STATUS STREAM PATTERN COMMAND...: STREAM (out or err) matches the extended regular
# expression PATTERN, and the other stream is empty.
row() {
    name=$1 status=$2 stream=$3 pattern=$4
    shift 4
    got=0
    "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || got=$?
    other=out
    [ "$stream" = out ] && other=err
    problem=
    if [ "$got" -ne "$status" ]; then
        problem="exit status $got, not $status"
    elif ! grep -Eq -- "$pattern" "$scratch/$stream"; then
        problem="std$stream lacks /$pattern/"
    elif [ -s "$scratch/$other" ]; then
        problem="std$other is not empty"
    fi
    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        echo "FAIL $name: $problem"
        sed 's/^/  stdout: /' "$scratch/out"
        sed 's/^/  stderr: /' "$scratch/err"
    else
        echo "ok   $name"
    fi
}

mkdir -p "$scratch/bin" "$scratch/folder"
echo "not a program" >"$scratch/notes.txt"
printf '#!/bin/sh\necho "dash program ran with $*"\n' >"$scratch/bin/-dash"
chmod +x "$scratch/bin/-dash"
# Installed copies: one under a path with a space, one with a library missing.
cmake --install "$build_dir" --prefix "$scratch/with space" >/dev/null
cmake --install "$build_dir" --prefix "$scratch/broken" >/dev/null
rm "$scratch/broken/lib/nvemu-run/libGL.so.1"

usage='^usage: nvemu-run \[OPTIONS\] \[--\] PROGRAM \[ARGS\.\.\.\]'
row "--help prints the usage on stdout" 0 out "$usage" "$launcher" --help
row "-h prints the usage on stdout" 0 out "$usage" "$launcher" -h
# Every option and setting the usage names has a line of its own.
for item in '-v, --verbose' '-h, --help' '--version' '--  ' 'NVEMU_HIDE_EXTENSIONS=LIST' \
    'NVEMU_MAX_TEXTURE_UNITS=N' 'NVEMU_NO_LIST_REBASE=1' 'NVEMU_NO_TEXT_BATCH=1' \
    'NVEMU_HOST_GL=LIBRARY' 'NVEMU_VERBOSE=1'; do
    row "--help lists $item" 0 out "^ +$item" "$launcher" --help
done
row "no program is a usage error" 2 err "$usage" "$launcher"
row "--version prints the version" 0 out "^nvemu-run $version\$" "$launcher" --version
row "an unknown option is refused" 2 err "^nvemu-run: unknown option --frobnicate\$" \
    "$launcher" --frobnicate /bin/true
row "-- ends the options" 0 out "^dash program ran with a b\$" \
    env PATH="$scratch/bin:$PATH" "$launcher" -- -dash a b
row "-- before an option-like word runs it as the program" 127 err \
    "^nvemu-run: --version: not found on PATH\$" "$launcher" -- --version
row "words after the program are its own" 0 out "^-v --help --version\$" \
    "$launcher" /bin/echo -v --help --version
row "the program's exit status is passed on" 7 out "^before exit\$" \
    "$launcher" /bin/sh -c 'echo before exit; exit 7'
row "-v says what is preloaded" 0 err "^nvemu-run $version: /bin/true is a 64-bit program; preloading the 64-bit layer .*/libnvemu\.so\.1" \
    "$launcher" -v /bin/true
row "a file that is not executable" 126 err \
    "^nvemu-run: $scratch/notes.txt: not executable \(chmod \+x it" \
    "$launcher" "$scratch/notes.txt"
row "a directory" 126 err "^nvemu-run: $scratch/folder: is a directory, not a program\$" \
    "$launcher" "$scratch/folder"
row "a path that does not exist" 127 err "^nvemu-run: $scratch/nothing: no such file\$" \
    "$launcher" "$scratch/nothing"
row "a name not on PATH" 127 err "^nvemu-run: nvemu-no-such-program: not found on PATH\$" \
    "$launcher" nvemu-no-such-program
row "an install path with a space" 127 err \
    "^nvemu-run: the layer's folder '$scratch/with space/lib' has a space or a colon in its path" \
    "$scratch/with space/bin/nvemu-run" /bin/true
row "an install with a library missing" 127 err \
    "^nvemu-run: $scratch/broken/lib/nvemu-run/libGL.so.1 is missing" \
    "$scratch/broken/bin/nvemu-run" /bin/true

[ "$failures" -eq 0 ] || { echo "$failures rows failed"; exit 1; }
