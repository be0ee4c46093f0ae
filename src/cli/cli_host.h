#pragma once
// The tool's side of the store's WalletHost: the store's questions are asked on the terminal
// (y/N) unless the command line has answered them already, its messages are printed, and its
// texts come from the resource library's string table.

#include <cstdint>
#include <map>
#include <ostream>

#include "cli/terminal.h"
#include "store/wallet_host.h"

namespace stashfolio::cli {

class CliHost final : public store::WalletHost {
public:
    CliHost(Terminal& terminal, std::ostream& out, std::ostream& err)
        : terminal_(terminal), out_(out), err_(err) {}

    // Answers the question with this text id without asking.
    void presetAnswer(std::uint32_t questionId, bool answer) { presets_[questionId] = answer; }
    // The answer an empty reply (or no terminal) gives to the question with this text id;
    // no unless set.
    void defaultAnswer(std::uint32_t questionId, bool answer) { defaults_[questionId] = answer; }

    // Asked on the terminal when there is one and no preset answer; the default otherwise.
    bool askYesNo(const store::Message& question) override;
    // Errors and warnings go to standard error as "stashfolio-cli: ...", the rest to output.
    void show(const store::Message& message) override;
    std::string text(std::uint32_t id) override;

    // Whether the store has shown an error or a warning, so that a command does not report
    // the same failure a second time.
    bool reportedProblem() const { return reportedProblem_; }

private:
    std::string render(const store::Message& message);

    Terminal& terminal_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::uint32_t, bool> presets_;
    std::map<std::uint32_t, bool> defaults_;
    bool reportedProblem_ = false;
};

}  // namespace stashfolio::cli
