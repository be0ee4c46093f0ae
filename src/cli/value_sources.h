#pragma once
// Field values and notes that stay off the command line, where the process list and the
// shell's history would show them: read from standard input, or typed on the terminal without
// echo. add-card and set take them the same way.
//
// Standard input holds, in this order: the password when --password-stdin is given too (it is
// then read first whether or not the card needs it, so a script always knows which line is
// which), one line per --field-stdin in command-line order, and with --notes-stdin the notes
// as the rest of the input.

#include <cstddef>
#include <string_view>
#include <vector>

#include "cli/args.h"
#include "cli/card_body.h"
#include "cli/context.h"
#include "cli/status.h"
#include "forms/card_forms.h"

namespace stashfolio::cli {

inline constexpr std::string_view kFieldStdinOption = "--field-stdin";
inline constexpr std::string_view kFieldAskOption = "--field-ask";
inline constexpr std::string_view kNotesStdinOption = "--notes-stdin";
inline constexpr std::string_view kNotesAskOption = "--notes-ask";

// The options of both commands that name these sources.
std::vector<OptionSpec> valueSourceOptions();
// Whether the command line names any of them.
bool namesValueSources(const ParsedArgs& args);

class ValueSources {
public:
    // The fields the options name, looked up in the form before anything is read; a usage
    // failure when the notes are given in two ways.
    static Result<ValueSources> resolve(const ParsedArgs& args, const forms::CardForm& form);

    // Reads every value and puts it into the body; values are cut as --field cuts them.
    Status readInto(Context& context, const forms::CardForm& form, CardBody& body) const;

private:
    std::vector<std::size_t> stdinFields_;  // positions in the form
    std::vector<std::size_t> askedFields_;
    bool notesFromStdin_ = false;
    bool notesAsked_ = false;
};

}  // namespace stashfolio::cli
