#!/usr/bin/env bash
# Reads the manual pages of the build as `man` shows them: no complaint from man, every option
# that `mosavo-cli --help` names, the sections that --help has no room for, the build's version.
# Usage: manual_test.sh BUILD_DIR
set -uo pipefail
build=$1
pages=$build/packaging/man
cli=$build/bin/mosavo-cli

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Wide enough that no option is broken across lines; as lintian reads a page for its warnings.
show() { LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=200 man --warnings -E UTF-8 -l "$1"; }

for page in "$pages/mosavo-cli.1.gz" "$pages/mosavo.1.gz"; do
    [ -f "$page" ] || { fail "no $page"; continue; }
    complaints=$(show "$page" 2>&1 >/dev/null)
    [ -z "$complaints" ] || fail "man complains about $(basename "$page"): $complaints"
done

text=$(show "$pages/mosavo-cli.1.gz" 2>/dev/null)
options=$("$cli" --help | grep -oE -- '(^|[ ,(])--?[[:alnum:]][[:alnum:]-]*' | tr -d ' ,(' |
          sort -u)
[ -n "$options" ] || fail "mosavo-cli --help names no option"
for option in $options; do
    grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|\$)" <<<"$text" ||
        fail "mosavo-cli(1) does not name $option"
done
for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "mosavo-cli(1) has no $section"
done
# The usage line is the SYNOPSIS and the exit statuses have their own section: neither is said
# twice. Each option's text starts on a line of its own, never run onto its flags.
description=$(sed -n '/^DESCRIPTION$/,/^[A-Z]/p' <<<"$text")
grep -qi "usage:" <<<"$description" && fail "mosavo-cli(1) repeats the usage in DESCRIPTION"
[ "$(grep -ci "exit status" <<<"$text")" -eq 1 ] ||
    fail "mosavo-cli(1) tells the exit status more than once"
while IFS= read -r line; do
    fail "mosavo-cli(1) runs an option's text onto its flags: $line"
done < <(grep -E '^ {7}-' <<<"$text" | grep -E -- '(^|[ ,])[a-z][a-z]* [a-z][a-z]*( |$)')
version=$("$cli" --version)
[ "$(tail -n 1 <<<"$text" | awk '{print $1, $2}')" = "$version" ] ||
    fail "mosavo-cli(1) is of '$(tail -n 1 <<<"$text")', the program says '$version'"

if [ -f "$pages/mosavo.1.gz" ]; then
    text=$(show "$pages/mosavo.1.gz" 2>/dev/null)
    for said in configuration.ini .config/mosavo "mosavo ${version#mosavo-cli }" \
        "Sheet options" "PDF output" "Tile cache" .cache/mosavo; do
        grep -qF -- "$said" <<<"$text" || fail "mosavo(1) does not say $said"
    done
fi

[ "$failures" -eq 0 ] && echo "manual test passed"
exit "$((failures > 0))"
