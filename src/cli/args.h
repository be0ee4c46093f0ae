#pragma once
// The command line of one subcommand: its options and its positional arguments, checked
// against what the subcommand declares.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/status.h"

namespace stashfolio::cli {

struct OptionSpec {
    std::string_view name;       // "--field"
    std::string_view valueName;  // "ID=VALUE"; empty for a flag
    bool repeatable = false;
    std::string_view help;

    bool takesValue() const { return !valueName.empty(); }
};

struct ArgSpec {
    std::vector<OptionSpec> options;
    std::size_t minPositionals = 0;
    std::size_t maxPositionals = 0;
};

class ParsedArgs {
public:
    const std::vector<std::string>& positionals() const { return positionals_; }
    bool has(std::string_view option) const;
    // The value of a single-valued option.
    std::optional<std::string> value(std::string_view option) const;
    // Every value of a repeatable option, in command-line order.
    std::vector<std::string> values(std::string_view option) const;

private:
    friend Result<ParsedArgs> parseArguments(const ArgSpec&, std::span<const std::string>);
    struct Given {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<std::string> positionals_;
    std::vector<Given> given_;
};

// Options every subcommand takes besides its own.
inline constexpr std::string_view kHelpOption = "--help";
inline constexpr std::string_view kPasswordStdinOption = "--password-stdin";
inline constexpr std::string_view kWaitOption = "--wait";

// "--name value" and "--name=value" both work; "--" ends the options, so a name that starts
// with "-" can follow it. "-h" is "--help". A usage failure says what is wrong.
Result<ParsedArgs> parseArguments(const ArgSpec& spec, std::span<const std::string> args);

// Whole non-negative decimal numbers that fit 32 bits; none for anything else.
std::optional<std::uint32_t> parseDecimal(std::string_view text);

}  // namespace stashfolio::cli
