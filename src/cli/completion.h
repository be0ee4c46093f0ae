#pragma once
// What a shell offers for the word being typed on a stashfolio-cli command line. The shells'
// completion scripts ask the tool itself (stashfolio-cli --complete WORD...), so every command
// and option of the command table is offered without a change to them.
//
// The answer's first line is its kind: "words" (the lines that follow, one candidate each,
// already matching the word), "wallets" (files named *.stw), "files" (any file) or "none".

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/context.h"

namespace stashfolio::cli {

inline constexpr std::string_view kCompleteOption = "--complete";

// `words` are the arguments after the program's name; the last is the word being typed
// (empty for a new one). Names of categories and cards are read from the wallet on the
// line without a password; a wallet that asks for one offers none.
// `toolOptions` are those every command takes (Cli::toolOptions).
void complete(Context& context, const std::vector<std::unique_ptr<Command>>& commands,
              std::span<const OptionSpec> toolOptions, std::span<const std::string> words);

}  // namespace stashfolio::cli
