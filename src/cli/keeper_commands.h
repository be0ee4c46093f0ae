#pragma once
// The subcommands over what the program keeps outside a wallet: its earlier versions
// (`backups`, `restore`) and the journal of the records this computer wrote (`recover`).

#include <string>

#include "cli/command.h"
#include "platform/file_keeper.h"

namespace stashfolio::cli {

class BackupsCommand final : public Command {
public:
    bool makesChanges() const override { return false; }
    std::string_view name() const override { return "backups"; }
    std::string_view synopsis() const override { return "WALLET [--json]"; }
    std::string_view summary() const override {
        return "List the wallet's earlier versions, newest first, with date, size and card count.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class RestoreCommand final : public Command {
public:
    std::string_view name() const override { return "restore"; }
    std::string_view synopsis() const override { return "WALLET BACKUP"; }
    std::string_view summary() const override {
        return "Put an earlier version (its number in `backups`, or its file) in the wallet's place.";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

class RecoverCommand final : public Command {
public:
    std::string_view name() const override { return "recover"; }
    std::string_view synopsis() const override { return "WALLET [--dry-run] [--json]"; }
    std::string_view summary() const override {
        return "Put back the cards this computer wrote that the wallet lacks (a sync tool overwrote them).";
    }
    std::string_view details() const override;
    ArgSpec arguments() const override;

protected:
    Status run(Context& context, const ParsedArgs& args) override;
};

// What the tool says when the keeper turns a part off.
std::string keeperNoticeText(platform::FileKeeper::Notice notice, const std::string& folder);

}  // namespace stashfolio::cli
