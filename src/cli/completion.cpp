#include "cli/completion.h"

#include <sstream>

#include "cli/session.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

enum class Kind { Words, Wallets, Files, None };

struct Answer {
    Kind kind = Kind::None;
    std::vector<std::string> words;
};

const OptionSpec* findOption(std::span<const OptionSpec> options, std::string_view name) {
    for (const auto& option : options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// The placeholders of a command's positional arguments, in order, read from its synopsis:
// the upper-case words that are not the value of an option ("WALLET CARD [--reveal]").
std::vector<std::string> positionalNames(const Command& command, std::span<const OptionSpec> toolOptions) {
    const ArgSpec spec = command.arguments();
    std::string synopsis(command.synopsis());
    for (char& c : synopsis) {
        if (c == '[' || c == ']' || c == '(' || c == ')' || c == '|') c = ' ';
    }
    std::istringstream tokens(synopsis);
    std::vector<std::string> names;
    std::string token;
    bool valueNext = false;
    while (tokens >> token) {
        if (token.starts_with("-")) {
            const OptionSpec* option = findOption(spec.options, token);
            if (!option) option = findOption(toolOptions, token);
            valueNext = option && option->takesValue();
            continue;
        }
        if (!valueNext && !token.starts_with("...")) names.push_back(token);
        valueNext = false;
    }
    return names;
}

// The names of the options, to be matched with the word being typed.
std::vector<std::string> optionNames(std::span<const OptionSpec> first, std::span<const OptionSpec> second = {}) {
    std::vector<std::string> names;
    for (const auto& option : first) names.emplace_back(option.name);
    for (const auto& option : second) names.emplace_back(option.name);
    return names;
}

// A terminal that is not there: completing a word never asks the user anything.
class NoTerminal final : public Terminal {
public:
    bool available() override { return false; }
    std::optional<Secret> readSecret(std::string_view) override { return std::nullopt; }
    std::optional<std::string> readLine(std::string_view) override { return std::nullopt; }
    void tell(std::string_view) override {}
};

// The names of the wallet's categories or of its cards; none when it cannot be read
// without a password.
std::vector<std::string> walletNames(Context& context, const std::string& path, bool cards) {
    std::istringstream noInput;
    std::ostringstream discarded;
    NoTerminal noTerminal;
    Context quiet{noInput, discarded, discarded, noTerminal, context.files, context.clock};
    auto session = openWallet(quiet, path, store::OpenMode::ReadOnly);
    if (!session.ok()) return {};
    std::vector<std::string> names;
    auto walked = session.value()->records().pickCards([&](const store::WalkedRecord& card) {
        if (cards) names.push_back(store::utf16ToUtf8(card.card().name()));
        return store::CardPick::Skip;
    });
    if (!cards) {
        for (const auto& category : walked.categories) names.push_back(store::utf16ToUtf8(category.name()));
    }
    return names;
}

// What fits a placeholder: a wallet, a file, or names of the wallet given first.
Answer forPlaceholder(Context& context, std::string_view name, const std::string* wallet) {
    if (name == "WALLET" || name == "OTHER") return {Kind::Wallets, {}};
    if (name == "FILE" || name == "TARGET" || name == "BACKUP" || name.ends_with(".ccd")) return {Kind::Files, {}};
    if (wallet && (name == "CARD" || name == "CAT" || name == "CATEGORY")) {
        return {Kind::Words, walletNames(context, *wallet, name == "CARD")};
    }
    return {};
}

Answer forCommand(Context& context, const Command& command, std::span<const OptionSpec> toolOptions,
                  std::span<const std::string> words) {
    const ArgSpec spec = command.arguments();
    const std::vector<std::string> names = positionalNames(command, toolOptions);
    std::vector<std::string> positionals;
    const std::string& typed = words.back();
    bool optionsEnded = false;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word.starts_with("-")) {
            const OptionSpec* option = findOption(spec.options, word);
            if (!option) option = findOption(toolOptions, word);
            const bool takesValue = option && option->takesValue();
            if (takesValue && i + 2 == words.size()) {
                const std::string* wallet = positionals.empty() ? nullptr : &positionals.front();
                return forPlaceholder(context, option->valueName, wallet);
            }
            if (takesValue) ++i;
        } else {
            positionals.push_back(word);
        }
    }
    if (!optionsEnded && typed.starts_with("-")) return {Kind::Words, optionNames(toolOptions, spec.options)};
    if (positionals.size() >= names.size()) return {};
    const std::string* wallet = positionals.empty() ? nullptr : &positionals.front();
    return forPlaceholder(context, names[positionals.size()], wallet);
}

Answer answerFor(Context& context, const std::vector<std::unique_ptr<Command>>& commands,
                 std::span<const OptionSpec> toolOptions, std::span<const std::string> words) {
    std::size_t next = 0;
    // The tool's own options before the command.
    while (next + 1 < words.size() && words[next].starts_with("-")) {
        const OptionSpec* option = findOption(toolOptions, words[next]);
        if (option && option->takesValue()) ++next;
        ++next;
    }
    if (next + 1 > words.size()) return {};  // the value of an option such as --wait
    if (next + 1 == words.size()) {
        Answer answer{Kind::Words, {}};
        if (words.back().starts_with("-")) answer.words = optionNames(toolOptions);
        for (const auto& command : commands) answer.words.emplace_back(command->name());
        return answer;
    }
    for (const auto& command : commands) {
        if (command->name() == words[next]) return forCommand(context, *command, toolOptions, words.subspan(next + 1));
    }
    return {};
}

}  // namespace

void complete(Context& context, const std::vector<std::unique_ptr<Command>>& commands,
              std::span<const OptionSpec> toolOptions, std::span<const std::string> words) {
    static const std::string kNothing;
    const Answer answer =
        answerFor(context, commands, toolOptions, words.empty() ? std::span(&kNothing, 1) : words);
    static constexpr const char* kKinds[] = {"words", "wallets", "files", "none"};
    context.out << kKinds[static_cast<int>(answer.kind)] << '\n';
    const std::string& typed = words.empty() ? kNothing : words.back();
    // One candidate a line: a name with a line break in it cannot be offered.
    for (const auto& word : answer.words) {
        if (word.starts_with(typed) && word.find('\n') == std::string::npos) context.out << word << '\n';
    }
    context.out.flush();
}

}  // namespace stashfolio::cli
