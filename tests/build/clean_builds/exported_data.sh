#!/usr/bin/env bash
# Usage: exported_data.sh PROGRAM...
# Fails when a program's dynamic symbol table holds a data object named gl*: the framework's entry
# point pointers must stay inside the executable.
set -euo pipefail
status=0
for program in "$@"; do
    found=$(readelf --dyn-syms -W "$program" | awk '$4 == "OBJECT" && $7 != "UND" && $8 ~ /^gl/ { print $8 }')
    if [ -n "$found" ]; then
        echo "$program exports data under GL names:" $found
        status=1
    else
        echo "$program: no data exported under a GL name"
    fi
done
exit $status
