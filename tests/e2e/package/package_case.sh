#!/bin/sh
# The Debian package cpack makes, installed by dpkg -i into a scratch root of its own (dpkg
# --root, with a database of its own: the dependencies are checked against this machine's by
# apt-get -s instead), and what a user runs from there: the programs find their files relative to
# themselves, so the root's usr/ serves as /usr would.
# Usage: package_case.sh CASE BUILD_DIR PACKAGE_DIR [LOADER32]
#   made      cpack -G DEB into PACKAGE_DIR, installed into PACKAGE_DIR/root (the others' setup)
#   contents  the package's fields, the files a user runs in their usual places, the soname
#   depends   Depends names every package dpkg-shlibdeps finds, and apt could install it here
#   nvemu_run the installed nvemu-run reaches glxinfo (and a 32-bit program, given LOADER32);
#             its manual page and imgtool work from the installed paths
#   assets    the installed demo's wrapper copies the assets into the user's folder, again when
#             the installed ones are newer, and keeps a copy the user changed since
set -eu
case_name=$1
build_dir=$2
package_dir=$(readlink -f "$3")
loader32=${4:-}
root=$package_dir/root
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
package=$package_dir/attenuation_${version}_$(dpkg --print-architecture).deb
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

case $case_name in
made)
    rm -rf "$package_dir"
    mkdir -p "$package_dir"
    (cd "$build_dir" && cpack -G DEB -B "$package_dir" >"$package_dir/cpack.log") ||
        { cat "$package_dir/cpack.log" >&2; fail "cpack -G DEB failed"; }
    [ -f "$package" ] || fail "no $package"
    mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
    touch "$root/var/lib/dpkg/status"
    dpkg --root="$root" --force-depends --force-script-chrootless -i "$package" \
        >"$package_dir/dpkg.log" 2>&1 || { cat "$package_dir/dpkg.log" >&2; fail "dpkg -i"; }
    [ "$(dpkg-query --root="$root" -W -f='${Status}' attenuation)" = "install ok installed" ] ||
        fail "dpkg does not list the package as installed"
    ;;
contents)
    [ "$(dpkg-deb -f "$package" Package)" = attenuation ] || fail "package name"
    [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "version is not $version"
    dpkg-deb -c "$package" | sed 's/.* \.\///; s/ -> .*//' >"$scratch/files"
    for file in usr/bin/attenuation usr/bin/imgtool usr/bin/nvemu-run \
        usr/libexec/attenuation/attenuation usr/lib/libnvemu.so.1 usr/lib/libnvemu.so \
        usr/lib/nvemu-run/libGL.so.1 usr/lib/nvemu-run/libnvemu_exec.so \
        usr/lib32/libnvemu.so.1 usr/lib32/nvemu-run/libGL.so.1 \
        usr/share/attenuation/decal.tga "usr/share/attenuation/vertex program.txt" \
        usr/share/doc/attenuation/README.md usr/share/doc/attenuation/nvemu.md \
        usr/share/man/man1/nvemu-run.1.gz usr/share/bash-completion/completions/nvemu-run; do
        grep -qxF "$file" "$scratch/files" || fail "the package has no $file"
    done
    readelf -d "$root/usr/lib/libnvemu.so.1" | grep -q 'SONAME.*\[libnvemu\.so\.1\]' ||
        fail "libnvemu's soname is not libnvemu.so.1"
    ;;
depends)
    # Every ELF file but the launcher's libraries named after the host's, which need the host's
    # library by its full path; in a copy of the root laid out as dpkg-shlibdeps wants it.
    mkdir -p "$scratch/package/debian"
    cp -a "$root/usr" "$scratch/package/"
    touch "$scratch/package/debian/control"
    (cd "$scratch/package" && find ./usr -type f -perm -u+x) | while read -r file; do
        case $file in */nvemu-run/libGL*.so.* | */nvemu-run/libOpenGL.so.*) continue ;; esac
        if [ "$(od -An -c -N4 "$scratch/package/$file" | tr -d ' ')" = "177ELF" ]; then
            echo "$file"
        fi
    done >"$scratch/elf"
    (cd "$scratch/package" && xargs -d '\n' dpkg-shlibdeps --ignore-missing-info \
        -l"$scratch/package/usr/lib" -l"$scratch/package/usr/lib32" -O <../elf) \
        >"$scratch/substvars" 2>"$scratch/shlibdeps.log" ||
        { cat "$scratch/shlibdeps.log" >&2; fail "dpkg-shlibdeps failed"; }
    # Package names without versions, one a line (alternatives each on its own).
    names() { sed 's/^shlibs:Depends=//; s/([^)]*)//g; s/[,|]/\n/g' | tr -d ' ' | sed '/^$/d' | sort -u; }
    dpkg-deb -f "$package" Depends | names >"$scratch/depends"
    names <"$scratch/substvars" >"$scratch/needed"
    [ -s "$scratch/needed" ] || fail "dpkg-shlibdeps named no package"
    missing=$(comm -13 "$scratch/depends" "$scratch/needed")
    [ -z "$missing" ] || fail "Depends lacks what dpkg-shlibdeps finds: $missing"
    for host in libgl1 libglx0 libopengl0; do
        grep -qxF "$host" "$scratch/depends" || fail "Depends lacks $host (the host's GL)"
    done
    apt-get install -s "$package" >"$scratch/apt" 2>&1 || { cat "$scratch/apt" >&2; fail "apt"; }
    grep -q '^Inst attenuation ' "$scratch/apt" || { cat "$scratch/apt" >&2; fail "apt"; }
    ;;
nvemu_run)
    "$root/usr/bin/nvemu-run" glxinfo >"$scratch/glxinfo"
    for extension in GL_NV_vertex_program GL_NV_register_combiners GL_NV_texture_shader; do
        grep -q "$extension[ ,]" "$scratch/glxinfo" || fail "installed nvemu-run: no $extension"
    done
    "$root/usr/bin/nvemu-run" -v /bin/true 2>&1 |
        grep -qF "preloading the 64-bit layer $root/usr/lib/libnvemu.so.1 and the 32-bit one" ||
        fail "the installed launcher does not find both layers"
    if [ -n "$loader32" ]; then
        "$root/usr/bin/nvemu-run" "$loader32" layer "$scratch/picture.rgba"
    fi
    zcat "$root/usr/share/man/man1/nvemu-run.1.gz" | groff -man -Tascii 2>/dev/null |
        sed 's/.\x08//g' | grep -q "nvemu-run - run a program with the NV extension layer" ||
        fail "the installed manual page"
    "$root/usr/bin/imgtool" info "$root/usr/share/attenuation/decal.tga" >/dev/null ||
        fail "imgtool info on the installed decal"
    ;;
assets)
    installed=$root/usr/share/attenuation
    home=$scratch/home
    # Without a display the demo stops at once; the wrapper has made the folder by then.
    status=0
    env -u DISPLAY ATTENUATION_HOME="$home" "$root/usr/bin/attenuation" >/dev/null \
        2>"$scratch/err" || status=$?
    [ "$status" -ne 127 ] && [ "$status" -ne 126 ] || fail "the demo did not run ($status)"
    grep -qxF "attenuation: running in $home (its log and screenshots go there)" \
        "$scratch/err" || fail "the wrapper does not say where it runs"
    cmp "$installed/decal.tga" "$home/decal.tga" || fail "decal.tga not copied"
    cmp "$installed/vertex program.txt" "$home/vertex program.txt" || fail "program not copied"
    [ -f "$home/Error Log.txt" ] || fail "the demo's log is not in the user's folder"
    # An older copy is replaced (an update of the package), a newer one is the user's own.
    echo stale >"$home/decal.tga"
    touch -d '2000-01-01' "$home/decal.tga"
    echo "# mine" >"$home/vertex program.txt"
    env -u DISPLAY ATTENUATION_HOME="$home" "$root/usr/bin/attenuation" >/dev/null 2>&1 || true
    cmp "$installed/decal.tga" "$home/decal.tga" || fail "a stale decal.tga stayed"
    [ "$(cat "$home/vertex program.txt")" = "# mine" ] || fail "the user's program was replaced"
    # XDG_DATA_HOME when ATTENUATION_HOME is not set.
    env -u DISPLAY -u ATTENUATION_HOME XDG_DATA_HOME="$scratch/data" \
        "$root/usr/bin/attenuation" >/dev/null 2>&1 || true
    [ -f "$scratch/data/attenuation/decal.tga" ] || fail "not in XDG_DATA_HOME/attenuation"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
