#!/bin/sh
# One way of starting a program through nvemu-run, checked with the dlopen loader program.
# Usage: launcher_case.sh CASE NVEMU_RUN LOADER_PROGRAM BUILD_DIR [EXEC_CLEARED]
#   replaced_preload       the program's own start-up replaces LD_PRELOAD
#   replaced_library_path  ... replaces LD_LIBRARY_PATH
#   replaced_both          ... replaces both
#   cleared_environment    ... starts it with an environment of its own (env -i)
#   started_by_a_64_bit_program  a 64-bit shell starts it (a 32-bit program gets its own layer)
#   cleared_by_a_32_bit_program  EXEC_CLEARED, a 32-bit program, starts it with an environment
#                          of its own (the 32-bit libnvemu_exec.so puts the launcher's back)
#   thirty_two_bit_without_its_layer  an installed launcher without the 32-bit layer refuses a
#                          32-bit program with a message
#   installed              the copy `cmake --install` makes works as the built one
set -eu
case_name=$1
launcher=$2
program=$3
build_dir=$4
exec_cleared=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $case_name in
replaced_preload)
    "$launcher" env LD_PRELOAD= "$program" layer "$scratch/picture.rgba"
    ;;
replaced_library_path)
    "$launcher" env LD_LIBRARY_PATH="$scratch" "$program" layer "$scratch/picture.rgba"
    ;;
replaced_both)
    "$launcher" env LD_PRELOAD= LD_LIBRARY_PATH="$scratch" "$program" layer "$scratch/picture.rgba"
    ;;
cleared_environment)
    "$launcher" env -i DISPLAY="$DISPLAY" ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
        "$program" layer "$scratch/picture.rgba"
    ;;
cleared_by_a_32_bit_program)
    "$launcher" "$exec_cleared" "$program" layer "$scratch/picture.rgba"
    ;;
started_by_a_64_bit_program)
    "$launcher" /bin/sh -c 'exec "$0" layer "$1"' "$program" "$scratch/picture.rgba"
    ;;
thirty_two_bit_without_its_layer)
    cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
    rm -rf "$scratch/prefix/lib32"
    # An ELF header of class 1 is all the launcher reads before refusing.
    printf '\177ELF\001\001\001' >"$scratch/program32"
    chmod +x "$scratch/program32"
    status=0
    "$scratch/prefix/bin/nvemu-run" "$scratch/program32" 2>"$scratch/message" || status=$?
    if [ "$status" -ne 126 ]; then
        echo "a 32-bit program without a 32-bit layer gave exit status $status, not 126" >&2
        exit 1
    fi
    grep "32-bit program and this nvemu-run has no 32-bit layer" "$scratch/message"
    ;;
installed)
    cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
    "$scratch/prefix/bin/nvemu-run" "$program" layer "$scratch/picture.rgba"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
