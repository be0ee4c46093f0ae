# fish completion for stashfolio-cli: the tool says what fits the word being typed
# (stashfolio-cli --complete WORD...), also the names in the wallet on the line.

function __stashfolio_cli_complete
    set -l tokens (commandline -opc) (commandline -ct)
    set -l answer ($tokens[1] --complete $tokens[2..-1] 2>/dev/null </dev/null)
    or return
    switch "$answer[1]"
        case wallets
            __fish_complete_suffix .stw
        case files
            __fish_complete_path (commandline -ct)
        case words
            printf '%s\n' $answer[2..-1]
    end
end

complete -c stashfolio-cli -f -a '(__stashfolio_cli_complete)'
