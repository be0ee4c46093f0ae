#pragma once
// The subcommands of wallet health: `generate` makes a new password or passphrase.

#include "cli/command.h"

namespace stashfolio::cli {

class GenerateCommand final : public Command {
public:
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "generate"; }
    std::string_view synopsis() const override {
        return "[--length N] [--classes LIST] [--avoid CHARS] | --words N [--separator TEXT]";
    }
    std::string_view summary() const override { return "Print a new random password or passphrase."; }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

}  // namespace stashfolio::cli
