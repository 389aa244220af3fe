#!/bin/sh
# What the layer says on stderr: with nvemu-run -v, per context, the renderer, what it emulates
# and why it offers each other extension not; without it, nothing but a line for each setting it
# does not understand, once for the whole process. glxinfo makes three contexts (core,
# compatibility, ES).
# Usage: verbose_report.sh NVEMU_RUN
set -u
launcher=$1
if ! command -v glxinfo >/dev/null; then
    echo "verbose_report.sh: skipped: no glxinfo (mesa-utils)"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0


# lines NAME COUNT PATTERN: the last run's stderr has COUNT lines matching PATTERN.
lines() {
    got=$(grep -Ec -- "$3" "$scratch/err")
    if [ "$got" -ne "$2" ]; then
        failures=$((failures + 1))
        echo "FAIL $1: $got lines match /$3/, not $2"
        sed 's/^/  stderr: /' "$scratch/err"
    else
        echo "ok   $1: /$3/"
    fi
}

# glxinfo_with NAME [VAR=VALUE...] [-v]: runs it and keeps its stderr.
glxinfo_with() {
    case_name=$1
    shift
    options=
    while [ $# -gt 0 ]; do
        case $1 in
        -v) options=-v ;;
        *) export "$1" ;;
        esac
        shift
    done
    "$launcher" $options glxinfo >/dev/null 2>"$scratch/err" || echo "FAIL $case_name: glxinfo failed"
    unset NVEMU_HIDE_EXTENSIONS NVEMU_MAX_TEXTURE_UNITS MESA_EXTENSION_OVERRIDE
}

all='GL_NV_vertex_program GL_NV_register_combiners GL_NV_texture_shader GL_NV_vertex_program1_1 GL_NV_register_combiners2 GL_NV_texture_shader2 GL_NV_texture_shader3'
glxinfo_with plain -v
lines plain 1 '^nvemu-run [0-9.]+: .*/glxinfo is a 64-bit program; preloading the 64-bit layer '
lines plain 1 "^nvemu: context [0-9]+: llvmpipe .*, version .*Compatibility Profile.*: emulates $all\$"
lines plain 1 '^nvemu: context [0-9]+: .*Core Profile.*: not a compatibility context, nothing emulated'
lines plain 0 'not offered'

glxinfo_with hidden -v NVEMU_HIDE_EXTENSIONS=nv_texture_shader,EXT_texture3D
lines hidden 1 '^nvemu:   GL_NV_texture_shader not offered: hidden by NVEMU_HIDE_EXTENSIONS$'
lines hidden 1 '^nvemu:   GL_NV_texture_shader2 not offered: GL_NV_texture_shader is not emulated$'
lines hidden 1 '^nvemu:   GL_NV_texture_shader3 not offered: GL_NV_texture_shader is not emulated$'
lines hidden 1 "^nvemu:   the host's GL_EXT_texture3D hidden by NVEMU_HIDE_EXTENSIONS\$"

glxinfo_with base -v MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_program
for extension in GL_NV_register_combiners GL_NV_texture_shader; do
    lines base 1 "^nvemu:   $extension not offered: the host lacks GL_ARB_fragment_program, on which it is built\$"
done
lines base 1 ': emulates GL_NV_vertex_program GL_NV_vertex_program1_1$'

glxinfo_with cap -v NVEMU_MAX_TEXTURE_UNITS=2
lines cap 1 "^nvemu:   GL_MAX_TEXTURE_UNITS reported as 2 of the host's [0-9]+ \\(NVEMU_MAX_TEXTURE_UNITS\\)\$"

# Quiet without -v but for what it does not understand, once although three contexts are made.
glxinfo_with quiet NVEMU_HIDE_EXTENSIONS=GL_EXT_texture3D NVEMU_MAX_TEXTURE_UNITS=3
lines quiet 0 'nvemu'
glxinfo_with warnings NVEMU_MAX_TEXTURE_UNITS=abc NVEMU_HIDE_EXTENSIONS=GL_NV_vertex_progam,all
lines warnings 1 "^nvemu: NVEMU_MAX_TEXTURE_UNITS='abc' is not a whole number from 1; ignored\$"
lines warnings 1 "^nvemu: NVEMU_HIDE_EXTENSIONS: 'GL_NV_vertex_progam' is no extension the layer emulates or the host offers; it hides nothing\$"
lines warnings 2 '.'

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
