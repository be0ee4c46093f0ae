#include "cli/value_sources.h"

#include <iterator>

#include "cli/command_support.h"
#include "cli/input_lines.h"
#include "cli/lookup.h"
#include "cli/texts.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

// A text that may be secret: wiped when it goes, on every way out.
struct WipedText {
    std::string text;
    ~WipedText() { store::wipeString(text); }
};

// The rest of the input, less the one newline that ends its last line; false when a read
// failed.
bool readRest(std::istream& in, WipedText& rest) {
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) rest.text += static_cast<char>(c);
    if (in.bad()) return false;
    if (!rest.text.empty() && rest.text.back() == '\n') rest.text.pop_back();
    return true;
}

// Asked twice without echo, as a typing error cannot be seen. Empty is a value: it clears.
Status ask(Context& context, const std::string& what, WipedText& answer) {
    if (!context.terminal.available()) {
        return fail(ExitCode::Failure, "there is no terminal to ask for " + what + " (use " +
                                           std::string(kFieldStdinOption) + " or " +
                                           std::string(kNotesStdinOption) + ")");
    }
    auto first = context.terminal.readSecret("Type " + what + ": ");
    if (!first) return fail(ExitCode::Failure, "no value given for " + what);
    auto again = context.terminal.readSecret("Repeat " + what + ": ");
    if (!again) return fail(ExitCode::Failure, "no value given for " + what);
    // Compared before `answer` is touched, so a mismatch hands nothing back; there is no second
    // try.
    if (!(*first == *again)) return fail(ExitCode::Failure, "the two entries of " + what + " differ");
    answer.text.assign(first->view());
    return {};
}

std::string fieldWhat(const forms::CardForm& form, std::size_t position) {
    return "the value of field '" + fieldLabel(form.fields[position]) + "'";
}

}  // namespace

std::vector<OptionSpec> valueSourceOptions() {
    return {{kFieldStdinOption, "ID", true, "a field's value as a line of standard input; may be repeated"},
            {kFieldAskOption, "ID", true, "a field's value typed on the terminal without echo; may be repeated"},
            {kNotesStdinOption, "", false, "the notes as the rest of standard input"},
            {kNotesAskOption, "", false, "the notes typed on the terminal without echo, one line"}};
}

// `--notes` is left out, as its text stands on the command line itself.
bool namesValueSources(const ParsedArgs& args) {
    return args.has(kFieldStdinOption) || args.has(kFieldAskOption) || args.has(kNotesStdinOption) ||
           args.has(kNotesAskOption);
}

Result<ValueSources> ValueSources::resolve(const ParsedArgs& args, const forms::CardForm& form) {
    // Each way counts as 0 or 1: `--notes` with `--notes-ask` makes 2 and is refused.
    const int notesWays = int{args.has("--notes")} + int{args.has(kNotesStdinOption)} + int{args.has(kNotesAskOption)};
    if (notesWays > 1) {
        return fail(ExitCode::Usage, "give the notes one way: --notes, " + std::string(kNotesStdinOption) +
                                         " or " + std::string(kNotesAskOption));
    }
    ValueSources sources;
    // Positions keep the order given, which for standard input decides which line goes to which
    // field. A field named twice is kept twice and so takes two lines. The first unknown field
    // ends the lookup.
    const auto lookUp = [&form](const std::vector<std::string>& given, std::vector<std::size_t>& positions) -> Status {
        for (const auto& field : given) {
            auto position = findField(form, field);
            if (!position.ok()) return position.failure();
            positions.push_back(position.value());
        }
        return {};
    };
    if (Status found = lookUp(args.values(kFieldStdinOption), sources.stdinFields_); !found.ok()) return found.failure();
    if (Status found = lookUp(args.values(kFieldAskOption), sources.askedFields_); !found.ok()) return found.failure();
    sources.notesFromStdin_ = args.has(kNotesStdinOption);
    sources.notesAsked_ = args.has(kNotesAskOption);
    return sources;
}

Status ValueSources::readInto(Context& context, const forms::CardForm& form, CardBody& body) const {
    for (const std::size_t position : stdinFields_) {
        WipedText line;
        line.text.reserve(1024);  // a value's line seldom grows, and so seldom leaves a copy behind
        const LineRead read = readInputLine(context.in, [&line](char c) { line.text += c; });
        if (read == LineRead::Failed) return standardInputFailure();
        if (read == LineRead::Ended) {
            return fail(ExitCode::Failure, "standard input ends before " + fieldWhat(form, position));
        }
        setFieldValue(context, form, body, position, line.text);
    }
    if (notesFromStdin_) {
        WipedText rest;
        if (!readRest(context.in, rest)) return standardInputFailure();
        body.notes.swap(rest.text);  // the old notes are wiped with `rest`
    }
    for (const std::size_t position : askedFields_) {
        WipedText answer;
        if (Status asked = ask(context, fieldWhat(form, position), answer); !asked.ok()) return asked;
        setFieldValue(context, form, body, position, answer.text);
    }
    if (notesAsked_) {
        WipedText answer;
        if (Status asked = ask(context, "the notes", answer); !asked.ok()) return asked;
        body.notes.swap(answer.text);
    }
    return {};
}

}  // namespace stashfolio::cli
