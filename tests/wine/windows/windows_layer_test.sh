#!/usr/bin/env bash
# The Windows layer's own checks under Wine, for one word size of the Windows build:
#   windows_layer_test.sh host-pointers BITS WINDOWS_BUILD_DIR
#       host_pointers.exe with the stand-in host DLL: host functions per context; then a GL 1.1
#       function the stand-in lacks, which stops the program with a message on standard error and
#       through OutputDebugString
#   windows_layer_test.sh nv-pixels BITS WINDOWS_BUILD_DIR LAUNCHER
#       nv_pixels.exe on the Windows layer alone, the Linux layer alone (LAUNCHER, or "" when the
#       layer cannot reach Wine in this build) and both: each NV extension offered once, the same
#       pixels; the Windows layer's functions only where it is alone, the host's where the Linux
#       layer offers the extensions; and without any layer no NV extension and other pixels; and
#       on the Windows layer the same pixels drawn in a second context sharing the first's
#       program since wglShareLists
# WINEPREFIX is the shared prefix. Exit 77: skipped.
set -uo pipefail
mode=$1 bits=$2 build=$3 launcher=${4:-}
export WINEDEBUG=-all
# The loader of the word size itself: Debian's `wine` starts 64-bit programs as a second process.
if [ "$bits" = 32 ]; then loader=/usr/lib/wine/wine; else loader=/usr/lib/wine/wine64; fi
[ -x "$loader" ] || loader=$(command -v "wine$([ "$bits" = 64 ] && echo 64)") || {
    echo "skipped: no $bits-bit Wine loader"
    exit 77
}
bin=$build/bin
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; wineserver -k >/dev/null 2>&1' EXIT

case $mode in
host-pointers)
    host="Z:$(echo "$bin/standin/standin_gl.dll" | tr / '\\')"
    WINEDLLOVERRIDES=opengl32=n,b NVEMU_HOST_GL=$host "$loader" "$bin/host_pointers.exe" \
        >"$scratch/out" 2>"$scratch/err"
    status=$?
    tr -d '\r' <"$scratch/out"
    [ "$status" = 0 ] || fail "host_pointers.exe exited $status: $(cat "$scratch/err")"

    WINEDEBUG=+debugstr WINEDLLOVERRIDES=opengl32=n,b NVEMU_HOST_GL=$host "$loader" \
        "$bin/host_pointers.exe" missing >"$scratch/out" 2>"$scratch/err"
    status=$?
    message="nvemu: the host has no glEnable: not among the exports of $host"
    [ "$status" != 0 ] || fail "a call of a function the host lacks did not stop the program"
    grep -qF "$message" "$scratch/err" ||
        fail "no message on standard error: $(grep -v ':debugstr:' "$scratch/err")"
    grep ':debugstr:OutputDebugStringA' "$scratch/err" | grep -qF "the host has no glEnable" ||
        fail "the message did not go through OutputDebugString"
    ;;
nv-pixels)
    run() { # NAME OVERRIDE [LAUNCHER]
        local name=$1 override=$2 argument=
        shift 2
        [[ $name == shared* ]] && argument=shared
        (cd "$scratch" && WINEDLLOVERRIDES=opengl32=$override "$@" "$loader" "$bin/nv_pixels.exe" \
            $argument 2>"$scratch/$name.err" | tr -d '\r' >"$scratch/$name")
        grep -q '^row 31' "$scratch/$name" || fail "$name: no pixels: $(cat "$scratch/$name.err")"
    }
    # What a run says apart from its pixels, and its pixels.
    said() { grep -v '^row' "$scratch/$1"; }
    pixels() { grep '^row' "$scratch/$1"; }
    expect_said() { # RUN PATTERN COUNT WHAT
        local count
        count=$(said "$1" | grep -cE "$2")
        [ "$count" = "$3" ] || fail "$1: $count lines match /$2/, not $3 ($4)"
    }
    routes=(windows shared_windows)
    run windows n,b
    # Drawn in a context that shares the first's program objects since wglShareLists.
    run shared_windows n,b
    if [ -n "$launcher" ]; then
        run linux b "$launcher"
        run both n,b "$launcher"
        routes+=(linux both)
    else
        echo "the Linux layer cannot reach Wine in this build: the Windows layer alone"
    fi
    run none b
    for route in "${routes[@]}"; do
        expect_said "$route" '^GL_NV_[a-z_]+ 1$' 3 "each NV extension offered once"
        expect_said "$route" '^error 0x0$' 1 "no GL error"
        [ "$(pixels "$route")" = "$(pixels windows)" ] ||
            fail "$route: other pixels than the Windows layer's"
    done
    expect_said windows '^gl[A-Za-z0-9]+NV linked$' 9 "the Windows layer's own functions"
    if [ -n "$launcher" ]; then
        expect_said both '^gl[A-Za-z0-9]+NV other$' 9 "the host's functions: it emulates nothing"
    fi
    expect_said none '^GL_NV_[a-z_]+ 0$' 3 "no layer, no NV extension"
    [ "$(pixels none)" != "$(pixels windows)" ] || fail "the NV state changes no pixel"
    ;;
esac
[ "$failures" = 0 ] && echo "all checks passed ($mode, $bits-bit)"
exit $((failures > 0))
