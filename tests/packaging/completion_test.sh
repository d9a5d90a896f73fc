#!/usr/bin/env bash
# Completes mosavo-cli command lines as bash does when Tab is pressed, with bash-completion and
# the completion that the build writes from packaging/mosavo-cli.bash.in, against the mosavo-cli
# of the build.
# Usage: completion_test.sh BUILD_DIR
set -uo pipefail
build=$1
script="$build/packaging/mosavo-cli.bash"

# shellcheck source=/dev/null
. /usr/share/bash-completion/bash_completion || { echo "FAIL: no bash-completion" >&2; exit 1; }
# shellcheck source=/dev/null
. "$script" || { echo "FAIL: no completion at $script" >&2; exit 1; }
PATH="$build/bin:$PATH"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What Tab offers for the words given, the last being the word under the cursor, one per line.
offered() {
    COMP_WORDS=(mosavo-cli "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _mosavo_cli mosavo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {  # expect "WORDS OFFERED" WORD...
    local want=$1 got
    shift
    got=$(offered "$@" | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "mosavo-cli $* <Tab>: offered '$got', expected '$want'"
}

# Every long option that --help names, whichever option is merged next.
help=$(mosavo-cli --help)
all_offered=$(offered --)
for option in $(grep -oE -- '--[[:alnum:]][[:alnum:]-]*' <<<"$help" | sort -u); do
    grep -qxF -- "$option" <<<"$all_offered" || fail "--<Tab> does not offer $option"
done
[ "$(grep -c . <<<"$all_offered")" -gt 0 ] || fail "--<Tab> offers nothing"
expect "--caption-band --caption-color --caption-fit --caption-position --caption-size " --caption-
expect "--overlay " -c red --ov

# Colours and the other words of a value, spelled together or apart.
expect "purple " -c pu
expect "black blue brown " --caption-color=b
expect "a3 a4 a5 " --paper a
expect "bottom-left " --caption-position bottom-
expect "" --fit x

# The words offered for a value are exactly those of the option's --help that the program takes:
# the program takes a word when it answers as it does without the option. The options are those
# the build wrote words for, which are at least those it always offered.
baseline() { mosavo-cli "$@" "$work/missing" "$work/out" 2>&1; }
plain=$(baseline)
takes() { [ "$(baseline "$1" "$2")" = "$plain" ]; }
worded=$(sed -n "s/^ *\(.*\)) choices='.*/\1/p" "$script" | grep -oE -- '--[[:alnum:]-]+')
for option in --color --caption-color --paper --order --formats --fit --format --index \
              --caption-position --caption-fit; do
    grep -qxF -- "$option" <<<"$worded" || fail "the completion offers no words for $option"
done
for option in $worded; do
    # The option's line of --help and the lines that go on from it.
    paragraph=$(awk -v o="$option" '
        /^ +-/ { on = 0 }
        /^ +-/ && index($0, " " o " ") + index($0, " " o ",") { on = 1 }
        on' <<<"$help")
    [ -n "$paragraph" ] || { fail "$option is not in --help"; continue; }
    documented=$(grep -oE '\b[a-z][a-z0-9-]*\b' <<<"$paragraph" | grep -vxF -- "${option#--}" |
                 sort -u | while read -r word; do takes "$option" "$word" && echo "$word"; done)
    words=$(offered "$option" "")
    [ -n "$words" ] || fail "$option <Tab> offers nothing"
    for word in $words; do
        takes "$option" "$word" || fail "$option <Tab> offers '$word', which mosavo-cli refuses"
    done
    for word in $documented; do
        grep -qxF -- "$word" <<<"$words" || fail "$option <Tab> leaves out '$word'"
    done
done

# Values that are names, numbers or texts get nothing; the folders get folders alone.
mkdir -p "$work/photos/2024 summer" "$work/photos/raw"
touch "$work/photos/a.jpg" "$work/photos/notes.txt"
for option in --name -w --seed --caption --margin --header; do
    expect "" "$option" "$work/photos/"
done
expect "$work/photos/2024 summer $work/photos/raw " "$work/photos/"
expect "$work/photos/2024 summer $work/photos/raw " --overlay "$work/photos/" "$work/photos/"

[ "$failures" -eq 0 ] && echo "completion test passed"
exit "$((failures > 0))"
