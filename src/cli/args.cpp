#include "cli/args.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace stashfolio::cli {
namespace {

const OptionSpec kCommonOptions[] = {
    {kHelpOption, "", false, "show this help"},
    {kPasswordStdinOption, "", false, "read passwords from standard input"},
    {kWaitOption, "SECONDS", false, "wait up to SECONDS for a wallet in use"},
};

// Common options are searched first, so a subcommand cannot redefine them. The pointer refers into
// the table or into spec and is valid no longer than that.
const OptionSpec* findOption(const ArgSpec& spec, std::string_view name) {
    for (const auto& option : kCommonOptions) {
        if (option.name == name) return &option;
    }
    const auto it = std::find_if(spec.options.begin(), spec.options.end(),
                                 [name](const OptionSpec& o) { return o.name == name; });
    return it != spec.options.end() ? &*it : nullptr;
}

Failure usage(std::string message) { return fail(ExitCode::Usage, std::move(message)); }

}  // namespace

bool ParsedArgs::has(std::string_view option) const {
    return std::any_of(given_.begin(), given_.end(), [option](const Given& g) { return g.name == option; });
}

// Gives the first occurrence. A flag that was given has no value and looks the same here as an
// absent option, so flags are tested with has().
std::optional<std::string> ParsedArgs::value(std::string_view option) const {
    for (const auto& g : given_) {
        if (g.name == option) return g.value;
    }
    return std::nullopt;
}

std::vector<std::string> ParsedArgs::values(std::string_view option) const {
    std::vector<std::string> found;
    for (const auto& g : given_) {
        if (g.name == option && g.value) found.push_back(*g.value);
    }
    return found;
}

Result<ParsedArgs> parseArguments(const ArgSpec& spec, std::span<const std::string> args) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty word and a lone "-" are positionals too, by the size test.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positionals_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits, so "--field=ID=VALUE" gives the value "ID=VALUE". Without
        // one, equals is npos and substr takes the whole word.
        const std::size_t equals = arg.find('=');
        std::string name = arg.substr(0, equals);
        if (name == "-h") name = kHelpOption;
        const OptionSpec* option = findOption(spec, name);
        if (!option) return usage("unknown option " + name);
        ParsedArgs::Given given{name, std::nullopt};
        if (option->takesValue()) {
            if (equals != std::string::npos) {
                // "--name=" gives an empty value, which is not the same as a missing one.
                given.value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like: "--name --form" sets the name to
                // "--form".
                given.value = args[++i];
            } else {
                return usage(name + " needs a value (" + std::string(option->valueName) + ")");
            }
        } else if (equals != std::string::npos) {
            return usage(name + " takes no value");
        }
        // Checked before the option is added, or it would find itself. Flags may be repeated,
        // since has() answers the same for one or two.
        if (!option->repeatable && option->takesValue() && parsed.has(name)) {
            return usage(name + " is given twice");
        }
        parsed.given_.push_back(std::move(given));
    }
    // A request for help needs no other argument.
    if (parsed.has(kHelpOption)) return parsed;
    const std::size_t count = parsed.positionals_.size();
    if (count < spec.minPositionals) return usage("missing argument");
    if (count > spec.maxPositionals) {
        // The limit is also the index of the first surplus word: with a maximum of 1, "a b" names
        // "b".
        return usage("unexpected argument '" + parsed.positionals_[spec.maxPositionals] + "'");
    }
    return parsed;
}

std::optional<std::uint32_t> parseDecimal(std::string_view text) {
    // Ten digits cannot overflow 64 bits, so the range test after the loop sees the true number:
    // 4294967296 gets that far and is refused there. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace stashfolio::cli
