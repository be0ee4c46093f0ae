#pragma once
// The subcommands of wallet health: `health` reports cards that expire soon and weak, reused
// and breached secrets, never printing a value; `generate` makes a new password or passphrase.

#include "cli/command.h"

namespace stashfolio::cli {

class HealthCommand final : public Command {
public:
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "health"; }
    std::string_view synopsis() const override { return "WALLET [--days N] [--breached FILE] [--json]"; }
    std::string_view summary() const override {
        return "Report expiring cards and weak, reused or breached secrets; exit 1 when any.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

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
