# bash completion for stashfolio-cli. The tool itself says what fits the word being typed
# (stashfolio-cli --complete WORD...), so every command and option it knows is offered, and
# the names of the categories and cards of the wallet on the line.

# A word as the tool will get it: quotes and backslashes taken off, also of a word whose
# quote is not closed yet.
_stashfolio_cli_unquoted() {
    local word
    if word=$(dequote "$1"); then
        printf '%s' "$word"
    else
        printf '%s' "${1:1}"
    fi
}

# Folders and the files that fit: all, or those ending in $2 (".stw"). The word is matched
# unquoted, so a name with spaces completes however it was typed.
_stashfolio_cli_files() {
    local IFS=$'\n' file
    for file in $(compgen -f -- "$1"); do
        [[ -d $file || $file == *"$2" ]] && COMPREPLY+=("$file")
    done
}

_stashfolio_cli() {
    local cur prev words cword
    _init_completion -n =: || return
    local -a args=()
    local i answer
    for ((i = 1; i <= cword; i++)); do
        args+=("$(_stashfolio_cli_unquoted "${words[i]}")")
    done
    answer=$("$(_stashfolio_cli_unquoted "${words[0]}")" --complete "${args[@]}" 2>/dev/null </dev/null) || return
    case ${answer%%$'\n'*} in
    wallets) _stashfolio_cli_files "${args[-1]}" .stw ;;
    files) _stashfolio_cli_files "${args[-1]}" "" ;;
    words)
        local IFS=$'\n'
        [[ $answer == *$'\n'* ]] && COMPREPLY=(${answer#*$'\n'})
        ;;
    *) return ;;
    esac
    # Quoted as file names are: a name with spaces arrives as one word.
    compopt -o filenames 2>/dev/null
}
complete -F _stashfolio_cli stashfolio-cli
