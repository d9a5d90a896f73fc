#!/usr/bin/env bash
# Holds the code to its layout: each room of the engine includes only its own headers and those
# of the rooms before it, and the front ends see the engine through core and run, besides the few
# headers named below. Usage: layout_test.sh SOURCE_DIR
set -uo pipefail
src=$1/src
rooms=(core photographs text pages tiles run)
front_end_extras="pages/staged_file.h pages/page_layout.h pages/page_geometry.h
text/sheet_lettering.h text/sheet_heading.h"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The engine headers a file includes, as ROOM/NAME.h.
engine_includes() {
    grep -ohE '^#include "(core|photographs|text|pages|tiles|run)/[a-z_]+\.h"' "$@" |
        sed -E 's/^#include "(.*)"/\1/'
}

for i in "${!rooms[@]}"; do
    room=${rooms[$i]}
    allowed=" ${rooms[*]:0:$((i + 1))} "
    for file in "$src/$room"/*; do
        for header in $(engine_includes "$file"); do
            [[ $allowed == *" ${header%%/*} "* ]] ||
                fail "${file#"$1"/} includes $header, from a later room"
            [ -f "$src/$header" ] || fail "${file#"$1"/} includes $header, which is not there"
        done
    done
done

for front_end in cli ui app settings; do
    for file in "$src/$front_end"/*; do
        [ -f "$file" ] || continue
        for header in $(engine_includes "$file"); do
            case ${header%%/*} in core | run) continue ;; esac
            grep -qxF "$header" <<<"$(tr ' ' '\n' <<<"$front_end_extras")" ||
                fail "${file#"$1"/} includes $header: the front ends see the engine through core and run"
        done
    done
done

[ "$failures" -eq 0 ] && echo "layout test passed"
exit "$((failures > 0))"
