#!/usr/bin/env bash
# nvemu-run's bash completion: options before the program, then programs on PATH, then the
# program's own arguments (file names without bash-completion's helpers).
# Usage: completion.sh COMPLETION_FILE
set -u
source "$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
printf '#!/bin/sh\n' >"$scratch/bin/nvemu-test-program"
chmod +x "$scratch/bin/nvemu-test-program"
touch "$scratch/notes.txt"
PATH=$scratch/bin:$PATH
failures=0

# row LINE EXPECTED: the completions of the line's last word, sorted, space-separated.
row() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _nvemu_run
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    if [[ $got == "$2" ]]; then
        echo "ok   '$1' -> '$got'"
    else
        echo "FAIL '$1' -> '$got', not '$2'"
        failures=$((failures + 1))
    fi
}

row "nvemu-run -" "-- --help --verbose --version -h -v"
row "nvemu-run --ver" "--verbose --version"
row "nvemu-run nvemu-test-pro" "nvemu-test-program"
row "nvemu-run -v nvemu-test-pro" "nvemu-test-program"
row "nvemu-run --verbose -- nvemu-test-pro" "nvemu-test-program"
# After --, a word starting with - is a program name, not an option.
row "nvemu-run -- --ver" ""
row "nvemu-run nvemu-test-program $scratch/not" "$scratch/notes.txt"
row "nvemu-run nvemu-test-program -v $scratch/not" "$scratch/notes.txt"

((failures == 0)) || { echo "$failures rows failed"; exit 1; }
