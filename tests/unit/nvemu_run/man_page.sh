#!/bin/sh
# nvemu-run(1) renders without a warning and documents the options and settings the usage
# lists, no more and no fewer; the bash completion offers the same options, and the usage lists
# every setting the layer's sources read (the launcher's own NVEMU_RUN_ ones aside).
# Usage: man_page.sh NVEMU_RUN PAGE COMPLETION LAYER_SOURCES
set -eu
launcher=$1
page=$2
completion=$3
sources=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

groff -man -Tutf8 -ww -z "$page" 2>"$scratch/warnings"
if [ -s "$scratch/warnings" ]; then
    echo "groff warns about $page:" >&2
    cat "$scratch/warnings" >&2
    exit 1
fi

"$launcher" --help >"$scratch/help"
# The usage's option lines ("  -v, --verbose   ...", "      --version   ..."), and the items of
# the page's OPTIONS section (the line after each .TP).
sed -n 's/^ \{2,6\}\(-[-a-z]*\)\(, \(--[a-z]*\)\)\{0,1\}  .*/\1 \3/p' "$scratch/help" |
    tr ' ' '\n' | sed '/^$/d' | sort -u >"$scratch/help_options"
sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;p;};}' "$page" | grep -o '\\-\(\\-\)\{0,1\}[a-z]*' |
    tr -d '\\' | sort -u >"$scratch/page_options"
sed -n "s/.*compgen -W '\\([^']*\\)'.*/\\1/p" "$completion" | tr ' ' '\n' | sed '/^$/d' |
    sort -u >"$scratch/completion_options"
# The settings: NVEMU_ names in the usage and in the page's ENVIRONMENT items.
grep -o '^ *NVEMU_[A-Z_]*' "$scratch/help" | tr -d ' ' | sort -u >"$scratch/help_settings"
sed -n '/^\.SH ENVIRONMENT/,/^\.SH /{/^\.TP/{n;p;};}' "$page" | grep -o 'NVEMU_[A-Z_]*' |
    sort -u >"$scratch/page_settings"

if ! diff "$scratch/help_options" "$scratch/completion_options" >"$scratch/diff"; then
    echo "the usage's options (<) and the completion's (>) differ:" >&2
    cat "$scratch/diff" >&2
    exit 1
fi
grep -rhoE '"NVEMU_[A-Z_0-9]+"' "$sources" | tr -d '"' | grep -v '^NVEMU_RUN_' | sort -u \
    >"$scratch/read_settings"
[ -s "$scratch/read_settings" ] || { echo "no setting found in $sources" >&2; exit 1; }
unlisted=$(comm -23 "$scratch/read_settings" "$scratch/help_settings")
if [ -n "$unlisted" ]; then
    echo "the layer reads settings the usage does not list:" $unlisted >&2
    exit 1
fi
status=0
for what in options settings; do
    if [ ! -s "$scratch/help_$what" ]; then
        echo "no $what found in the usage" >&2
        status=1
    elif ! diff "$scratch/help_$what" "$scratch/page_$what" >"$scratch/diff"; then
        echo "the usage's $what (<) and the page's (>) differ:" >&2
        cat "$scratch/diff" >&2
        status=1
    fi
done
exit $status
