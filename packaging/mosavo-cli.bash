# bash completion for mosavo-cli                           -*- shell-script -*-
#
# The options, and which of them take a value, are read from `mosavo-cli --help`, so that they
# are always the program's own; the words that a value must be one of are listed here.

# The option column of --help: on each line that starts with an option, what stands before the
# first gap of two blanks ("-n, --name NAME", "--portrait, --landscape").
_mosavo_cli_option_column()
{
    "$1" --help 2>/dev/null | sed -n 's/^ \{1,\}\(-.*\)/\1/p' | sed 's/  .*//'
}

# Every option, short and long.
_mosavo_cli_options()
{
    _mosavo_cli_option_column "$1" | grep -oE -- '(^|[ ,])--?[[:alnum:]][[:alnum:]-]*' |
        tr -d ' ,'
}

# The options that take a value: those that --help shows with an upper-case word behind them.
_mosavo_cli_value_options()
{
    local - line word
    local -a names
    set -f
    while IFS= read -r line; do
        names=()
        for word in $line; do
            case $word in
                -*) names+=("${word%,}") ;;
                [[:upper:]]*) ((${#names[@]})) && printf '%s\n' "${names[@]}"; names=() ;;
                *) names=() ;;
            esac
        done
    done < <(_mosavo_cli_option_column "$1")
}

_mosavo_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local choices=
    case $prev in
        -c | --color | --caption-color) choices='red blue yellow green black white purple brown' ;;
        --paper) choices='letter legal tabloid a5 a4 a3' ;;
        --order) choices='name natural date' ;;
        --formats) choices='jpeg all' ;;
        --fit) choices='stretch whole fill' ;;
        --format) choices='jpeg pdf both' ;;
        --index) choices='csv' ;;
        --caption-position) choices='bottom bottom-left top top-left' ;;
        --caption-fit) choices='cut shrink ellipsis' ;;
    esac
    if [[ -n $choices ]]; then
        COMPREPLY=($(compgen -W "$choices" -- "$cur"))
        return
    fi
    # Names, numbers, lengths and texts: nothing to offer.
    if [[ $prev == -* ]]; then
        local value_options
        value_options=$'\n'$(_mosavo_cli_value_options "$1")$'\n'
        [[ $value_options == *$'\n'"$prev"$'\n'* ]] && return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_mosavo_cli_options "$1")' -- "$cur"))
        return
    fi
    # INPUT_DIR and OUTPUT_DIR.
    _filedir -d
} &&
    complete -F _mosavo_cli mosavo-cli

# ex: filetype=sh
