#include <algorithm>
#include <string>

#include "cli/health_commands.h"
#include "health/generator.h"
#include "platform/resource_strings.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kLength = "--length";
constexpr std::string_view kClasses = "--classes";
constexpr std::string_view kAvoid = "--avoid";
constexpr std::string_view kWords = "--words";
constexpr std::string_view kSeparator = "--separator";

struct ClassName {
    std::string_view name;
    health::CharacterClass kind;
};
constexpr ClassName kClassNames[] = {
    {"lower", health::kLower}, {"upper", health::kUpper}, {"digits", health::kDigits}, {"symbols", health::kSymbols}};

// "lower,upper,digits,symbols", any of them in any order.
Result<unsigned> parseClasses(std::string_view list) {
    unsigned classes = 0;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const auto* known = std::find_if(std::begin(kClassNames), std::end(kClassNames),
                                         [&](const ClassName& entry) { return entry.name == name; });
        if (known == std::end(kClassNames)) {
            return fail(ExitCode::Usage, std::string(kClasses) + " takes lower, upper, digits and symbols, separated by commas, not '" +
                                             std::string(name) + "'");
        }
        classes |= known->kind;
        if (comma == std::string_view::npos) return classes;
        list.remove_prefix(comma + 1);
    }
}

Result<std::size_t> countOption(const ParsedArgs& args, std::string_view option, std::size_t fallback, std::size_t least,
                                std::size_t most) {
    const auto given = args.value(option);
    if (!given) return fallback;
    const auto count = parseDecimal(*given);
    if (!count || *count < least || *count > most) {
        return fail(ExitCode::Usage, std::string(option) + " takes a whole number from " + std::to_string(least) + " to " +
                                         std::to_string(most) + ", not '" + *given + "'");
    }
    return std::size_t{*count};
}

std::string_view recipeProblemText(health::RecipeProblem problem) {
    switch (problem) {
    case health::RecipeProblem::LengthOutOfRange:
        return "the length is out of range";
    case health::RecipeProblem::NoClasses:
        return "no character classes were chosen";
    case health::RecipeProblem::TooFewCharacters:
        return "the characters to avoid leave a class empty, or the length is shorter than the number of classes";
    }
    return {};
}

Result<std::string> passphrase(const ParsedArgs& args) {
    if (args.has(kLength) || args.has(kClasses) || args.has(kAvoid)) {
        return fail(ExitCode::Usage, std::string(kWords) + " makes a passphrase; " + std::string(kLength) + ", " +
                                         std::string(kClasses) + " and " + std::string(kAvoid) + " are for passwords");
    }
    auto count = countOption(args, kWords, 0, 1, health::kMaxPassphraseWords);
    if (!count.ok()) return count.failure();
    const auto words = health::readWordList(health::passphraseWordLists(platform::runningProgramFolder()));
    if (words.empty()) return fail(ExitCode::Io, "no word list was found: install wamerican, or reinstall Stashfolio Pro");
    return health::generatePassphrase(words, count.value(), args.value(kSeparator).value_or("-"));
}

Result<std::string> password(const ParsedArgs& args) {
    if (args.has(kSeparator)) return fail(ExitCode::Usage, std::string(kSeparator) + " needs " + std::string(kWords));
    auto length = countOption(args, kLength, 20, health::kMinPasswordLength, health::kMaxPasswordLength);
    if (!length.ok()) return length.failure();
    health::PasswordRecipe recipe;
    recipe.length = length.value();
    if (const auto list = args.value(kClasses)) {
        auto classes = parseClasses(*list);
        if (!classes.ok()) return classes.failure();
        recipe.classes = classes.value();
    }
    recipe.avoid = args.value(kAvoid).value_or("");
    health::Generated made = health::generatePassword(recipe);
    if (made.problem) return fail(ExitCode::Usage, "cannot make that password: " + std::string(recipeProblemText(*made.problem)));
    return std::move(made.text);
}

}  // namespace

std::string_view GenerateCommand::details() const {
    return "Prints one password, 20 characters of all four classes unless told otherwise, or with\n"
           "--words a passphrase of words from /usr/share/dict/words (or, without it, the short\n"
           "list installed with the program) joined by \"-\". Every character and word is drawn\n"
           "with the same chance. Only the new secret is printed, on standard output; nothing is\n"
           "stored.";
}

ArgSpec GenerateCommand::arguments() const {
    return {{{kLength, "N", false, "the number of characters, 4 to 128 (20)"},
             {kClasses, "LIST", false, "the kinds of characters, any of lower,upper,digits,symbols (all)"},
             {kAvoid, "CHARS", false, "characters never to use, such as look-alikes: Il1O0"},
             {kWords, "N", false, "a passphrase of N words, 1 to 20, instead of a password"},
             {kSeparator, "TEXT", false, "what goes between the words of a passphrase (-)"}},
            0,
            0};
}

Status GenerateCommand::run(Context& context, const ParsedArgs& args) {
    auto secret = args.has(kWords) ? passphrase(args) : password(args);
    if (!secret.ok()) return secret.failure();
    context.out << secret.value() << '\n';
    store::wipeString(secret.value());
    return {};
}

}  // namespace stashfolio::cli
