#!/usr/bin/env bash
# Runs other people's GL test suites with and without the extension layer and fails on every test
# that passes without it and not with it: piglit's quick_gl profile and the ARB program tests of
# quick_shader, and glmark2's --validate scenes. Takes a while (piglit alone is ~8000 tests).
#
# Usage: scripts/peers.sh [piglit|glmark2|all|quick]      (default all)
#   quick: a few seconds' subset, the tests that caught the layer's faults (a ctest case)
#   BUILD_DIR    the build holding lib/libnvemu.so (default build)
#   PEERS_OUT    where results go (default $BUILD_DIR/peers); a host run already there is reused
#                when PEERS_REUSE_HOST=1 (the host does not change between layer builds)
#   PEERS_JOBS   concurrent piglit tests (default 6)
#   PEERS_TESTS  extra piglit -t regex to narrow the run (for trying things out)
# It starts its own Xvfb; results are summarised in $PEERS_OUT/summary.txt. A test lost through the
# layer is run again up to three times before it counts (see peers_compare.py).
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${BUILD_DIR:-build}
build_dir=$(cd "$build_dir" && pwd)
out=${PEERS_OUT:-$build_dir/peers}
jobs=${PEERS_JOBS:-6}
what=${1:-all}
mkdir -p "$out"

if [[ -z ${DISPLAY:-} || ${PEERS_UNDER_XVFB:-} != 1 ]]; then
    PEERS_UNDER_XVFB=1 exec "$root/scripts/with_xvfb.sh" "$0" "$@"
fi

# Both suites load libGL with dlopen, so LD_PRELOAD does not reach them: run them through the
# launcher, or before it exists through a directory whose libGL.so.1 puts the layer first.
layer_env=()
if [[ -x $build_dir/bin/nvemu-run ]]; then
    layer_run=("$build_dir/bin/nvemu-run")
else
    shim=$out/libgl
    mkdir -p "$shim"
    echo 'int nvemu_peers_shim;' >"$shim/shim.c"
    cc -shared -fPIC -o "$shim/libGL.so.1" "$shim/shim.c" -Wl,--no-as-needed \
        -Wl,-soname,libGL.so.1 -L"$build_dir/lib" -Wl,-rpath,"$build_dir/lib" -lnvemu \
        -l:libOpenGL.so.0 -l:libGLX.so.0
    # glmark2 asks for the development name first.
    ln -sf libGL.so.1 "$shim/libGL.so"
    layer_run=(env "LD_LIBRARY_PATH=$shim${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
fi

piglit_profile() { # results name, profile, then piglit's own options
    local name=$1 profile=$2
    shift 2
    local filter=()
    [[ -n ${PEERS_TESTS:-} ]] && filter=(-t "$PEERS_TESTS")
    if [[ $name == host-* && ${PEERS_REUSE_HOST:-} == 1 && -e $out/piglit-$name/results.json.bz2 ]]; then
        return
    fi
    local wrapper=(env)
    [[ $name == layer-* ]] && wrapper=("${layer_run[@]}")
    "${wrapper[@]}" piglit run -j "$jobs" --timeout 120 -l quiet -o "$@" "${filter[@]}" \
        "$profile" "$out/piglit-$name" >"$out/piglit-$name.log" 2>&1 || true
}

piglit_run() { # host or layer
    piglit_profile "$1-gl" quick_gl
    piglit_profile "$1-shader" quick_shader \
        -t 'arb_vertex_program|arb_fragment_program|nv_vertex_program|nv_fragment_program'
}

glmark2_run() { # name, then the wrapper
    local name=$1
    shift
    "$@" glmark2 --validate --off-screen >"$out/glmark2-$name.log" 2>&1 || true
}

# The quick subset: piglit tests that once failed only through the layer (generic arrays turned
# off behind GLSL, ARB programs refused, errors left in core contexts, strings that died with
# their context), run directly, and a few glmark2 scenes.
piglit_bin=/usr/lib/x86_64-linux-gnu/piglit
quick_tests=(
    "bin/gl-2.0-edgeflag -auto -fbo"
    "bin/max-samplers -auto -fbo"
    "bin/glsl-bindattriblocation -auto -fbo"
    "bin/vp-address-01 -auto"
    "bin/fp-abs-01 -auto -fbo"
    "bin/arb_vertex_program-property-bindings -auto -fbo"
    "bin/shader_runner $piglit_bin/tests/spec/arb_vertex_program/instructions/dp4.shader_test -auto -fbo"
    "bin/shader_runner $piglit_bin/tests/spec/arb_fragment_program/fp-cmp.shader_test -auto -fbo"
    "bin/gl-3.2-get-integer-64v -auto -fbo"
    "bin/gl-3.1-genned-names -auto -fbo"
    "bin/glx-context-flush-control -auto"
)
quick_run() { # name, then the wrapper
    local name=$1
    shift
    : >"$out/quick-$name.txt"
    local test
    for test in "${quick_tests[@]}"; do
        local words=($test)
        local result
        result=$(cd "$piglit_bin" && timeout 60 "$@" "$piglit_bin/${words[0]}" "${words[@]:1}" 2>&1 |
            sed -n 's/^PIGLIT: {"result": "\([a-z]*\)".*/\1/p' | tail -1) || true
        echo "${words[0]##*/} ${words[1]##*/}: ${result:-crash}" >>"$out/quick-$name.txt"
    done
    "$@" glmark2 --validate --off-screen -s 64x64 -b build -b texture -b shading:shading=phong \
        -b bump:bump-render=normals >"$out/glmark2-quick-$name.log" 2>&1 || true
}

if [[ $what == quick ]]; then
    if ! command -v piglit >/dev/null || [[ ! -d $piglit_bin/bin ]] || ! command -v glmark2 >/dev/null; then
        echo "peers.sh: piglit or glmark2 is not installed" >&2
        exit 77
    fi
    quick_run host env
    quick_run layer "${layer_run[@]}"
    exec python3 "$root/scripts/peers_compare.py" --quick "$out"
fi

if [[ $what == piglit || $what == all ]]; then
    piglit_run host
    piglit_run layer
fi
if [[ $what == glmark2 || $what == all ]]; then
    glmark2_run host env
    glmark2_run layer "${layer_run[@]}"
fi

python3 "$root/scripts/peers_compare.py" --retry "${layer_run[*]}" "$out" | tee "$out/summary.txt"
